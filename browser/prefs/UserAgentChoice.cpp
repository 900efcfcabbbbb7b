/*
 * Converts between the stored agent setting and the dialog's three radio choices: kind_of and
 * text_of fill the dialog, stored_for turns its state back into the setting.
 */
#include "browser/prefs/UserAgentChoice.h"

namespace pelko {

namespace {
constexpr char kPelkoAgentStart[] = "Pelko/1.0 ";
}

std::string UserAgentChoice::pelko_agent() const {
    // Keeps what follows the engine text's first blank; an engine text with no blank gives the
    // fixed prefix alone.
    const std::size_t blank = engine_agent_.find(' ');
    return kPelkoAgentStart + (blank == std::string::npos ? std::string() : engine_agent_.substr(blank + 1));
}

UserAgentChoice::Kind UserAgentChoice::kind_of(const std::string& stored) const {
    // Empty text and an exact copy of the engine's text both select Engine.
    if (stored.empty() || stored == engine_agent_) return Kind::Engine;
    if (stored == pelko_agent()) return Kind::Pelko;
    return Kind::Other;
}

std::string UserAgentChoice::text_of(Kind kind, const std::string& stored) const {
    switch (kind) {
        case Kind::Engine:
            return engine_agent_;
        case Kind::Pelko:
            return pelko_agent();
        case Kind::Other:
            return stored.empty() ? engine_agent_ : stored;
    }
    return stored;
}

std::string UserAgentChoice::stored_for(Kind kind, const std::string& edit_text) const {
    switch (kind) {
        case Kind::Engine:
            return {};
        case Kind::Pelko:
            return pelko_agent();
        case Kind::Other:
            // Typing the engine's own text under Other stores empty, so from then on the setting
            // behaves as Engine.
            return edit_text == engine_agent_ ? std::string() : edit_text;
    }
    return {};
}

}  // namespace pelko
