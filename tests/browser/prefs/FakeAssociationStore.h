/*
 * Keeps an AssociationStore in memory: three maps stand for the desktop's defaults, the user's
 * choices and the backups, and a counter records commits. effective_default prefers the user's
 * entry, keeping only its first semicolon-separated item, then falls back to the system map, then
 * to an empty string. The setters write a value, or erase the key when given none.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "browser/prefs/AssociationStore.h"

namespace testing_support {

// The desktop's defaults in memory: the user's choices over the system's, and backups.
class FakeAssociationStore : public pelko::AssociationStore {
public:
    std::map<std::string, std::string> system;  // the desktop's own defaults
    std::map<std::string, std::string> user;    // the user's choices
    std::map<std::string, std::string> backups;
    // Counts calls to commit, which always reports success, so tests can tell whether anything was
    // written.
    int commits = 0;

    std::string effective_default(const std::string& mime) override {
        // "chromium.desktop;firefox-esr.desktop;" yields "chromium.desktop"; with no semicolon
        // find returns npos and substr keeps the whole value.
        if (auto it = user.find(mime); it != user.end()) return it->second.substr(0, it->second.find(';'));
        auto it = system.find(mime);
        return it == system.end() ? std::string() : it->second;
    }
    std::optional<std::string> user_default(const std::string& mime) override { return find(user, mime); }
    void set_user_default(const std::string& mime, const std::optional<std::string>& value) override {
        put(user, mime, value);
    }
    std::optional<std::string> backup(const std::string& mime) override { return find(backups, mime); }
    void set_backup(const std::string& mime, const std::optional<std::string>& value) override {
        put(backups, mime, value);
    }
    bool commit() override {
        ++commits;
        return true;
    }

private:
    static std::optional<std::string> find(const std::map<std::string, std::string>& map,
                                           const std::string& key) {
        auto it = map.find(key);
        return it == map.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    static void put(std::map<std::string, std::string>& map, const std::string& key,
                    const std::optional<std::string>& value) {
        // An empty optional removes the key, so a cleared value leaves no key behind.
        if (value)
            map[key] = *value;
        else
            map.erase(key);
    }
};

}  // namespace testing_support
