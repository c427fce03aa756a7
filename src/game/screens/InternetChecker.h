// Whether the device reports a network connection.
#pragma once

namespace tazzle {

class InternetChecker {
public:
    static bool Status();
    // For a button that shows a rewarded video: without a network the player is shown the
    // no-internet warning, as the power-ups do, and true comes back (nothing more to do).
    static bool WarnedOffline();
};

}  // namespace tazzle
