#pragma once
// The client's one-line summary: the run's figures in the order they were first set,
// joined by "; ". Anything the run wants to report adds an entry of its own:
//
//   summary.Count("file(s) downloaded", 2);      // "2 file(s) downloaded"
//   summary.Note("bundles", "bundles 1.0.1");    // free text under a key
//
// Setting a key again replaces its text in place.
#include <string>
#include <utility>
#include <vector>

class ClientSummary {
public:
    void Note(const std::string& key, std::string text) {
        for (auto& [k, t] : entries_)
            if (k == key) {
                t = std::move(text);
                return;
            }
        entries_.emplace_back(key, std::move(text));
    }
    void Count(const std::string& label, long long value) { Note(label, std::to_string(value) + " " + label); }

    std::string Line() const {
        std::string out;
        for (const auto& [key, text] : entries_) {
            if (!out.empty()) out += "; ";
            out += text;
        }
        return out;
    }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};
