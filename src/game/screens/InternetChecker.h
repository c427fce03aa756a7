// Whether the device reports a network connection.
#pragma once

namespace tazzle {

class InternetChecker {
public:
    static bool Status();
};

}  // namespace tazzle
