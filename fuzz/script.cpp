// The --script format. Whatever the text, ParseScript must not throw or fault, and the commands
// it reads must write out, as the replay recorder writes them, to a script that reads back to
// the same commands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "InputScript.h"
#include "ScriptText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<app::ScriptCommand> commands;
    std::string error;
    if (!app::ParseScript(text, commands, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::string written;
    for (const app::ScriptCommand& c : commands) written += fuzz::Line(c);
    std::vector<app::ScriptCommand> again;
    FUZZ_CHECK(app::ParseScript(written, again, error));
    FUZZ_CHECK(again.size() == commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) FUZZ_CHECK(fuzz::Same(again[i], commands[i]));
    return 0;
}
