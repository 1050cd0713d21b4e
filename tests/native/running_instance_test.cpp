#include "settings/running_instance.h"
#include "settings/running_instance_marker.h"

#include <gtest/gtest.h>

// An elevated instance's window refuses the post with "access denied": that
// is said at once, not after waiting out the time-out for a process that
// never heard the request.
TEST(AfterQuitPost, ARefusedPostIsToldAtOnceAndOnlyAGoneWindowCountsAsEnded) {
    constexpr unsigned long kSuccess = 0, kAccessDenied = 5, kInvalidWindow = 1400;
    struct Case {
        bool posted;
        unsigned long error;
        bool windowExists;
        bool canWait;
        QuitPostNext next;
    };
    const Case cases[] = {
        {true, kSuccess, true, true, QuitPostNext::Wait},
        {true, kSuccess, false, true, QuitPostNext::Wait},  // the window goes before the process ends
        {false, kAccessDenied, true, true, QuitPostNext::Refused},
        {false, kAccessDenied, true, false, QuitPostNext::Refused},
        {false, kInvalidWindow, false, false, QuitPostNext::Ended},
        {false, kInvalidWindow, false, true, QuitPostNext::Wait},
        {true, kSuccess, true, false, QuitPostNext::Unknown},
        {true, kSuccess, false, false, QuitPostNext::Ended},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterQuitPost(c.posted, c.error, c.windowExists, c.canWait), c.next)
            << c.posted << " " << c.error << " " << c.windowExists << " " << c.canWait;
}

// Another user's marker, or an elevated instance's, admits only its owner:
// "access denied" means it exists just as an open that succeeded does.
TEST(InstanceMarker, ExistsWhenOpenedOrDeniedAndIsNamedByTheWholeIdentity) {
    constexpr unsigned long kSuccess = 0, kAccessDenied = 5, kFileNotFound = 2;
    EXPECT_TRUE(MarkerSaysRunning(true, kSuccess));
    EXPECT_TRUE(MarkerSaysRunning(false, kAccessDenied));
    EXPECT_FALSE(MarkerSaysRunning(false, kFileNotFound));

    const FolderIdentity file{0x0123456789ABCDEFull, 0x1, 0x1234};
    EXPECT_EQ(InstanceMarkerName(file),
              L"Global\\Vornik.Kestrola.Instance.0123456789abcdef.00000000000000010000000000001234");
    // Files that differ only in the volume, or only in the high half of a 128-bit id.
    EXPECT_NE(InstanceMarkerName(file), InstanceMarkerName({0x0123456789ABCDEEull, 0x1, 0x1234}));
    EXPECT_NE(InstanceMarkerName(file), InstanceMarkerName({0x0123456789ABCDEFull, 0x2, 0x1234}));
}
