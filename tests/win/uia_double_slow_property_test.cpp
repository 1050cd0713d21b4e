// The UI Automation double: one property of a taskbar's elements made slow.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/fake_shell.h"
#include "support/uia_double_client.h"

namespace {

using namespace uiatest;

// Only reads of that property wait, each bounded by the client's transaction
// time-out as UI Automation bounds a call into a provider; the other
// properties and the other taskbars answer at once.
TEST_F(UiaDouble, ASlowPropertyTimesOutAloneAndOnlyOnItsTaskbar) {
    ASSERT_TRUE(client_.Open(__uuidof(CUIAutomation8)));
    ComPtr<IUIAutomation2> second;
    ASSERT_EQ(client_.automation.As(&second), S_OK);
    ASSERT_EQ(second->put_TransactionTimeout(150), S_OK);
    ComPtr<IUIAutomationElement> root = client_.Root(primary_);
    ASSERT_TRUE(control_.SlowProperty(primary_, UIA_NamePropertyId, 400));

    ULONGLONG start = GetTickCount64();
    BSTR name = nullptr;
    EXPECT_EQ(root->get_CurrentName(&name), kTimeout);
    EXPECT_EQ(name, nullptr);
    // Tick counts under Wine advance in steps of about 16 ms.
    EXPECT_GE(GetTickCount64() - start, 120u);

    start = GetTickCount64();
    CONTROLTYPEID type = 0;
    EXPECT_EQ(root->get_CurrentControlType(&type), S_OK);
    BSTR className = nullptr;
    EXPECT_EQ(root->get_CurrentClassName(&className), S_OK);
    SysFreeString(className);
    EXPECT_EQ(CurrentName(client_.Root(secondary_).Get()), L"");
    EXPECT_LT(GetTickCount64() - start, 300u);

    // Within the time-out the read waits and answers.
    ASSERT_EQ(second->put_TransactionTimeout(1000), S_OK);
    start = GetTickCount64();
    EXPECT_EQ(CurrentName(root.Get()), L"");
    EXPECT_GE(GetTickCount64() - start, 370u);
}

}  // namespace
