// Key scripts of any content: the reader either refuses them with a line-numbered message
// and queues nothing, or gives tokens that the delivery takes in without harm.
#include "platform/keyscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ScriptToken> tokens;
    std::string error;
    const bool parsed = platform::ParseKeyScript(text, tokens, error);
    Check(parsed == error.empty());
    if (!parsed) {
        Check(tokens.empty() && error.starts_with("line "));
        // The message is one short line in which nothing of the script is a control character.
        Check(error.size() < 1000);
        for (size_t i = 0; i < error.size();) {
            char32_t c = 0;
            Check(platform::DecodeUtf8(error, i, c) && c >= 0x20 && (c < 0x7F || c > 0x9F));
        }
        return 0;
    }
    for (const platform::ScriptToken& token : tokens)
        Check(token.Line >= 1 &&
              (token.Type != platform::ScriptToken::Shot || !token.File.empty()));

    // Deliver everything but the screenshots (their names come from the input), taking each
    // key as it arrives, reading the mouse after each token and jumping to the time each wait
    // is due.
    platform::headless::UseHeadless();
    for (platform::ScriptToken& token : tokens)
        if (token.Type != platform::ScriptToken::Shot) platform::Script.Tokens.push_back(token);
    const size_t count = platform::Script.Tokens.size();
    for (size_t round = 0; round <= count && !platform::KeyScriptDry(); ++round) {
        platform::Keyboard.Buffer.clear();
        platform::PumpKeyScript(platform::Script.Due);
        platform::MouseStateRead();
        platform::PumpKeyScript(platform::Script.Due);
        platform::MouseStateRead();
    }
    Check(platform::KeyScriptDry());
    return 0;
}
