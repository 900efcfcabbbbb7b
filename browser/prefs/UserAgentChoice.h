#pragma once

#include <string>

namespace pelko {

// The user-agent radio buttons of the settings dialog. The setting holds the text to send,
// empty for the engine's own: "same as the engine" stores nothing (so the text follows the
// engine when it is updated), "Pelko" stores "Pelko/1.0 " followed by the engine's text
// after its first blank, "other" stores what the user typed. Texts are Shift_JIS, like the
// settings. Plain logic.
class UserAgentChoice {
public:
    enum class Kind { Engine, Pelko, Other };

    // `engine_agent`: the agent text the engine sends by itself.
    explicit UserAgentChoice(std::string engine_agent) : engine_agent_(std::move(engine_agent)) {}

    // The button a stored text selects.
    Kind kind_of(const std::string& stored) const;
    // What the edit shows for a button: the engine's text, the Pelko text, or for "other"
    // the stored text.
    std::string text_of(Kind kind, const std::string& stored) const;
    // What OK stores for a button and the edit's text.
    std::string stored_for(Kind kind, const std::string& edit_text) const;

    std::string pelko_agent() const;
    const std::string& engine_agent() const { return engine_agent_; }

private:
    std::string engine_agent_;
};

}  // namespace pelko
