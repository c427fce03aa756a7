// A parsed script command written back as a line of the --script format, the way the replay
// recorder writes one, for the targets that check what parses reads back the same.
#pragma once

#include <cstdio>
#include <string>

#include "InputScript.h"

namespace fuzz {

using Kind = app::ScriptCommand::Kind;

inline std::string Line(const app::ScriptCommand& c) {
    char line[512];
    const char* what = c.kind == Kind::Down   ? "down"
                       : c.kind == Kind::Move ? "move"
                       : c.kind == Kind::Up   ? "up"
                                              : "tap";
    switch (c.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
        case Kind::Tap:
            std::snprintf(line, sizeof line, "%lld %s %.9g %.9g %s\n", c.frame, what, static_cast<double>(c.x),
                          static_cast<double>(c.y), c.world ? "world" : "px");
            return line;
        case Kind::Click:
            return std::to_string(c.frame) + " click " + c.name + "\n";
        case Kind::Key:
            return std::to_string(c.frame) + " key " + app::KeyName(c.key) + "\n";
        case Kind::Sleep:
            std::snprintf(line, sizeof line, "%lld sleep %.17g\n", c.frame, c.seconds);
            return line;
        case Kind::Background:
            return std::to_string(c.frame) + " background\n";
        case Kind::Foreground:
            return std::to_string(c.frame) + " foreground\n";
        case Kind::Quit:
            return std::to_string(c.frame) + " quit\n";
    }
    return {};
}

inline bool Same(const app::ScriptCommand& a, const app::ScriptCommand& b) {
    return a.frame == b.frame && a.kind == b.kind && a.x == b.x && a.y == b.y && a.world == b.world &&
           a.name == b.name && a.key == b.key && a.seconds == b.seconds;
}

}  // namespace fuzz
