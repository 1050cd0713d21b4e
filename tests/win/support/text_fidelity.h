#pragma once
#include "support/renderer_fixture.h"
#include "tools/ci/text_fidelity.h"

// How closely two captures of the same box show the same text: the measure
// the hosted runner's probe judges the real taskbar's copy by.
using probe::CompareText;
using probe::Fidelity;
