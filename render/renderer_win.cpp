#include "render/renderer.h"

Renderer::~Renderer() {
    writeFactory.Reset();
    d2dFactory.Reset();
}

bool Renderer::CreateFactories() {
    d2dFactory.Reset();
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
                                 reinterpret_cast<void**>(d2dFactory.GetAddressOf()))))
        return false;
    writeFactory.Reset();
    return SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                         reinterpret_cast<IUnknown**>(writeFactory.GetAddressOf())));
}
