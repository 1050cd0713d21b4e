#pragma once

// What follows the quit request posted to the running instance's window.
enum class QuitPostNext {
    Ended,    // its window is gone and its process cannot be awaited
    Refused,  // the post was refused: the instance will not hear it
    Wait,     // wait for its process to end
    Unknown,  // its window is there but its process cannot be awaited
};

// `posted` and `postError`: the post's result and the error it left;
// `windowExists`: the window still exists after the post; `canWait`: its
// process could be opened for waiting. A window of higher integrity (an
// instance started elevated that does not admit the message) refuses a post
// with "access denied": that is known at once, not after the wait.
QuitPostNext AfterQuitPost(bool posted, unsigned long postError, bool windowExists, bool canWait);
