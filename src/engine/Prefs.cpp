/*
 * Holds int and string preferences in memory and exchanges them with a storage object as one JSON
 * document. Load parses the primary through nesting, number and entry checks; on trouble it sets
 * the primary aside and fills in from the backup, or falls back to it. The setters turn text into
 * valid UTF-8 before storing it and mark the store dirty on a real change. FlushIfDue spaces out
 * calls to Flush, which writes either the live maps or the snapshot taken by Hold. Load has to run
 * before a Flush that has something to write. Recoveries and failed saves raise flags that
 * TakeNotice hands out one per call.
 */
#include "engine/Prefs.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {

namespace {

using nlohmann::json;
using IntMap = std::map<std::string, int, std::less<>>;
using StringMap = std::map<std::string, std::string, std::less<>>;

// Our documents nest two deep. Anything much deeper is not ours, and refusing it before
// parsing keeps a file of brackets from turning into gigabytes of empty arrays.
constexpr int kMaxNesting = 32;

void Warn(const std::string& message) {
    // One line, whatever the paths and keys in it contain (a NUL would cut it short).
    std::string line = "prefs: ";
    line.reserve(line.size() + message.size());
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there,
    // compare below 0x20 and turn into question marks.
    for (const char c : message) line += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    LogWarning(line);
}

std::string QuoteKey(const std::string& key) {
    // Counted in bytes: a 40-byte key is shown whole, a 41-byte key as its first 40 bytes and
    // three dots.
    constexpr std::size_t kShown = 40;
    return "\"" + (key.size() <= kShown ? key : key.substr(0, kShown) + "...") + "\"";
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 if there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Bounds for the second byte only, narrowed below for the leads that need it; later bytes use
    // the full 0x80 to 0xBF. E0 80 80 fails because its second byte is below 0xA0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so these
    // leads all end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed: E2 82 at the very end has two bytes
    // left where three are needed. This test also keeps the loop below inside the text.
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (byte < lo || byte > hi) return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// What the text becomes once written to the document and read back.
std::string ToValidUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    // Each bad byte becomes three, a growth of two, so the spare eight bytes cover four bad bytes
    // before the string has to grow.
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte, not the length its lead promised, so good text after a broken
            // sequence survives: E2 82 41 becomes two replacement characters and "A".
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// Looks a key up the way it would have been stored, without copying the usual valid key.
template <typename Map>
auto FindKey(const Map& map, const std::string& key) {
    if (IsValidUtf8(key)) return map.find(key);
    return map.find(ToValidUtf8(key));
}

// Counts open brackets in one pass without building anything. Brackets inside strings do not
// count, which is why quotes and backslash escapes are followed. With a limit of 32 the 33rd open
// level is refused. Whether brackets match is left to the parser.
bool NestingAtMost(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Length of the JSON number at text[i] (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?), or 0.
std::size_t JsonNumberLength(std::string_view text, std::size_t i) {
    const std::size_t start = i;
    // Moves the shared position past a run of digits and tells whether there was at least one,
    // since JSON requires a digit before and after the point and in the exponent.
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') {
        // A leading zero ends the integer part, so "012" yields length 1 and the caller sees the
        // "1" stuck to it.
        ++i;
    } else if (!digits()) {
        return 0;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return 0;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return 0;
    }
    return i - start;
}

// The parser refuses the whole document over one number that no double holds (1e400), and would
// read 1e-400 as 0. Each such number becomes null, which no entry accepts: the entry it stands in
// is one bad entry, and the rest of the document is read as usual. Only whole number tokens
// outside strings are touched, so a document that is not JSON stays not JSON.
std::string NullOutOfRangeNumbers(const std::string& text) {
    std::string out;
    // End of the part of the text already carried into the output. It stays 0 until the first
    // replacement, which is how the end of the function knows it can return the text unchanged.
    std::size_t copied = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) continue;
        std::size_t length = JsonNumberLength(text, i);
        if (length == 0) {
            // Not a number: step over the run so that its tail is not taken for one.
            while (i + 1 < text.size() && (text[i + 1] == '-' || (text[i + 1] >= '0' && text[i + 1] <= '9'))) ++i;
            continue;
        }
        const std::size_t end = i + length;
        // A token with more number or word characters stuck to it, such as 1e400x, is not a whole
        // number. It is left as it stands so that the parser still refuses it.
        const bool glued = end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                                 text[end] == '.' || text[end] == '-' || text[end] == '+');
        // strtod rather than from_chars: the browser build's library has no from_chars for doubles.
        const std::string number(text, i, length);
        // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE
        // would condemn a good number.
        errno = 0;
        (void)std::strtod(number.c_str(), nullptr);
        if (!glued && errno == ERANGE) {
            // Copies what lies between the last replacement and this number. For {"a":1e400} that
            // is the five characters up to the colon, then null, and the closing brace is added
            // after the loop.
            out.append(text, copied, i - copied);
            out += "null";
            copied = end;
        }
        // The loop's own increment then lands on the first character after the number.
        i = end - 1;
    }
    if (copied == 0) return text;
    out.append(text, copied, std::string::npos);
    return out;
}

// Writes `out` only on success. Integral floats pass, so 5.0 gives 5, while 5.5 and 1e10 are
// refused, the second for its range.
bool ToInt(const json& value, int& out) {
    // Unsigned first: nlohmann hands out the signed view of an unsigned number too, which would
    // read 18446744073709551615 as -1.
    if (value.is_number_unsigned()) {
        const auto n = *value.get_ptr<const json::number_unsigned_t*>();
        if (n > static_cast<json::number_unsigned_t>(INT_MAX)) return false;
        out = static_cast<int>(n);
        return true;
    }
    if (value.is_number_integer()) {
        const auto n = *value.get_ptr<const json::number_integer_t*>();
        if (n < INT_MIN || n > INT_MAX) return false;
        out = static_cast<int>(n);
        return true;
    }
    // get_ptr gives null when the value holds another type, so booleans, nulls, strings, arrays
    // and objects fall through to the refusal.
    if (const auto* p = value.get_ptr<const json::number_float_t*>()) {
        const double d = *p;
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. Both int limits are exact as doubles, so the comparisons lose nothing.
        if (!std::isfinite(d) || d != std::trunc(d) || d < INT_MIN || d > INT_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// Unusable means no entry may be taken, Damaged that the maps hold the good entries and some were
// dropped, Clean that none were dropped.
enum class DocumentState { Unusable, Damaged, Clean };

struct Document {
    // The default carries weight: each early return in ParseDocument, and a backup that could not
    // be read and so was not parsed, counts as unusable without further code.
    DocumentState state = DocumentState::Unusable;
    IntMap ints;
    StringMap strings;
    std::set<std::string> badKeys;  // keys with an entry we dropped
    std::string problem;            // the first thing wrong, for the warning
};

// Refuses the document as a whole first, then judges entry by entry. A section that is absent is
// no fault, so {} is a clean, empty document. An empty `check` accepts every entry.
Document ParseDocument(const std::string& text, const PrefsEntryCheck& check) {
    Document doc;
    if (!NestingAtMost(text, kMaxNesting)) {
        doc.problem = "nests too deeply";
        return doc;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // catches.
    const json root = json::parse(NullOutOfRangeNumbers(text), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        doc.problem = "is not valid JSON";
        return doc;
    }
    if (!root.is_object()) {
        doc.problem = "is not a JSON object";
        return doc;
    }
    // These point into `root`, so they are good only as long as it lives.
    const json* ints = nullptr;
    const json* strings = nullptr;
    for (const char* section : {"ints", "strings"}) {
        const auto it = root.find(section);
        if (it == root.end()) continue;
        if (!it->is_object()) {
            doc.problem = std::string("has \"") + section + "\" that is not an object";
            return doc;
        }
        (section[0] == 'i' ? ints : strings) = &*it;
    }

    doc.state = DocumentState::Clean;
    int badEntries = 0;
    // Counts entries while badKeys collects keys, so a key bad in both sections counts twice but
    // is looked up in the backup once. Only the first fault is worded; three bad entries end in
    // "(and 2 more bad entries)".
    auto skip = [&](const std::string& key, const std::string& what) {
        doc.badKeys.insert(key);
        if (badEntries++ == 0) doc.problem = "has " + what;
    };
    if (ints != nullptr) {
        for (const auto& [key, value] : ints->items()) {
            int number = 0;
            if (!ToInt(value, number)) {
                skip(key, "int " + QuoteKey(key) + " that is not an integer in int range");
            } else if (check && !check(key, number)) {
                skip(key, "int " + QuoteKey(key) + " that cannot have been written (" + std::to_string(number) + ")");
            } else {
                doc.ints.emplace(key, number);
            }
        }
    }
    if (strings != nullptr) {
        for (const auto& [key, value] : strings->items()) {
            const auto* stringValue = value.get_ptr<const json::string_t*>();
            if (stringValue == nullptr) {
                skip(key, "string " + QuoteKey(key) + " that is not a string");
            } else if (doc.ints.find(key) != doc.ints.end()) {
                // Ints were read first, so a key that is good as both keeps its int and loses the
                // string. The key still lands in badKeys, and Load has to check for a surviving
                // value before asking the backup.
                skip(key, "key " + QuoteKey(key) + " that is both an int and a string");
            } else if (check && !check(key, std::string_view(*stringValue))) {
                skip(key, "string " + QuoteKey(key) + " that cannot have been written");
            } else {
                doc.strings.emplace(key, *stringValue);
            }
        }
    }
    if (badEntries > 0) {
        doc.state = DocumentState::Damaged;
        if (badEntries > 1) doc.problem += " (and " + std::to_string(badEntries - 1) + " more bad entries)";
    }
    return doc;
}

// Both sections are written even when empty. nlohmann's default object type is an ordered map,
// which keeps the keys sorted in the output.
std::string Serialize(const IntMap& intValues, const StringMap& stringValues) {
    json ints = json::object();
    for (const auto& [key, value] : intValues) ints[key] = value;
    json strings = json::object();
    for (const auto& [key, value] : stringValues) strings[key] = value;
    json root = json::object();
    root["ints"] = std::move(ints);
    root["strings"] = std::move(strings);
    // Keys and values are valid UTF-8 already; replace is only the last line of defence
    // against a document that the next start could not parse.
    return root.dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace) + "\n";
}

}  // namespace

// Keeps a reference to the storage, so the storage must outlive the store.
PrefsStore::PrefsStore(PrefsStorage& storage, PrefsEntryCheck check)
    : storage_(storage), check_(std::move(check)) {}

// Clears the state of any earlier load first, an active hold and untold notices included. The time
// of the last write is left alone, so a reload does not reset the spacing kept by FlushIfDue.
void PrefsStore::Load() {
    loaded_ = true;
    dirty_ = false;
    held_ = false;
    heldInts_.clear();
    heldStrings_.clear();
    ints_.clear();
    strings_.clear();
    saveFailing_ = false;
    setAsideAtLoad_ = false;
    savingDisabled_ = false;
    untoldSaveFailure_ = false;
    untoldSetAside_ = false;
    untoldSavingDisabled_ = false;

    const PrefsReadResult primary = storage_.ReadPrimary();
    Document primaryDoc;
    std::string primaryProblem;
    switch (primary.status) {
        case PrefsReadStatus::Ok:
            primaryDoc = ParseDocument(primary.data, check_);
            // The plain case ends here: the backup is not read and the store stays clean.
            if (primaryDoc.state == DocumentState::Clean) {
                ints_ = std::move(primaryDoc.ints);
                strings_ = std::move(primaryDoc.strings);
                return;
            }
            primaryProblem = primaryDoc.problem;
            break;
        case PrefsReadStatus::Denied:
            LoadWithoutSaving(primary.error);
            return;
        case PrefsReadStatus::Failed:
            primaryProblem = "could not be read (" + primary.error + ")";
            break;
        case PrefsReadStatus::Missing:
            primaryProblem = "is missing";
            break;
    }

    // Out of the way before anything else: the next commit must not turn it into the backup.
    std::string setAside;
    // A missing primary leaves nothing to keep, so it counts as kept and the notice is then
    // SetAside rather than NotKept.
    setAsideKept_ = true;
    if (primary.status != PrefsReadStatus::Missing) {
        const SetAsideResult kept = storage_.SetAsideCorruptPrimary();
        setAside = "; " + kept.note;
        setAsideKept_ = kept.kept;
    }

    const PrefsReadResult backup = storage_.ReadBackup();
    if (primary.status == PrefsReadStatus::Missing && backup.status == PrefsReadStatus::Missing) {
        return;  // first run
    }
    Document backupDoc;
    // A backup that was not read stays a default Document, with empty maps, so the lookups below
    // simply find nothing.
    if (backup.status == PrefsReadStatus::Ok) backupDoc = ParseDocument(backup.data, check_);
    const bool backupUsable = backupDoc.state != DocumentState::Unusable;

    std::string outcome;
    // Starting empty does not go through here, so in that case the store stays clean and nothing
    // is written until a value changes.
    auto adopt = [&](Document& doc, std::string what) {
        ints_ = std::move(doc.ints);
        strings_ = std::move(doc.strings);
        dirty_ = true;
        outcome = std::move(what);
    };
    if (primaryDoc.state == DocumentState::Damaged) {
        // A bad key still held by a good entry (an int whose key was also written as a string)
        // keeps that value; the others take what the backup holds good for them, if anything.
        int missing = 0;
        // If two keys are bad and the backup has a good value for one, `missing` is 2 and `filled`
        // is 1, and the warning says it took 1 of the 2.
        int filled = 0;
        for (const std::string& key : primaryDoc.badKeys) {
            if (primaryDoc.ints.count(key) > 0 || primaryDoc.strings.count(key) > 0) continue;
            ++missing;
            // The order of the two lookups does not matter, because ParseDocument never leaves a
            // key in both maps. The test above does the same for the primary, so filling in cannot
            // give a key two types.
            if (const auto it = backupDoc.ints.find(key); it != backupDoc.ints.end()) {
                primaryDoc.ints.emplace(key, it->second);
                ++filled;
            } else if (const auto st = backupDoc.strings.find(key); st != backupDoc.strings.end()) {
                primaryDoc.strings.emplace(key, st->second);
                ++filled;
            }
        }
        std::string what = "kept its good entries";
        if (!backupUsable) {
            what += missing > 0 ? " (no usable backup for the bad ones)" : "";
        } else if (missing > 0 && filled == missing) {
            what += " and took the bad ones from the backup";
        } else if (filled > 0) {
            what += " and took " + std::to_string(filled) + " of the " + std::to_string(missing) +
                    " bad ones from the backup";
        } else if (missing > 0) {
            what += " (the backup has none of the bad ones)";
        }
        adopt(primaryDoc, what);
    } else if (backupDoc.state == DocumentState::Clean) {
        adopt(backupDoc, "loaded the backup");
    } else if (backupDoc.state == DocumentState::Damaged) {
        adopt(backupDoc, "loaded what was readable in the backup");
    } else if (backup.status == PrefsReadStatus::Missing) {
        outcome = "no backup, starting empty";
    } else {
        // A backup that was read but refused explains itself through its parse problem, one that
        // could not be read through the storage error.
        const std::string why = backup.status == PrefsReadStatus::Ok ? backupDoc.problem : backup.error;
        outcome = "the backup is unusable too (" + why + "), starting empty";
    }
    setAsideAtLoad_ = true;
    untoldSetAside_ = true;
    Warn(storage_.Describe() + " " + primaryProblem + setAside + "; " + outcome);
}

// Nothing is set aside and nothing will be committed: a commit would put a document made without
// the player's real save in its place, and rotate that save into the backup.
void PrefsStore::LoadWithoutSaving(const std::string& why) {
    savingDisabled_ = true;
    untoldSavingDisabled_ = true;
    const PrefsReadResult backup = storage_.ReadBackup();
    std::string outcome;
    if (backup.status == PrefsReadStatus::Ok) {
        Document doc = ParseDocument(backup.data, check_);
        if (doc.state == DocumentState::Unusable) {
            outcome = "the backup is unusable (" + doc.problem + "), starting empty";
        } else {
            // Unlike a recovery in Load, this does not mark the store dirty, since what was loaded
            // is not to be written.
            ints_ = std::move(doc.ints);
            strings_ = std::move(doc.strings);
            outcome = doc.state == DocumentState::Clean ? "loaded the backup"
                                                        : "loaded what was readable in the backup";
        }
    } else if (backup.status == PrefsReadStatus::Missing) {
        outcome = "no backup, starting empty";
    } else {
        outcome = "the backup cannot be read either (" + backup.error + "), starting empty";
    }
    Warn(storage_.Describe() + " cannot be read (" + why + "); left as it is, " + outcome +
         ", and nothing will be saved this run");
}

int PrefsStore::GetInt(const std::string& key, int defaultValue) const {
    const auto it = FindKey(ints_, key);
    return it == ints_.end() ? defaultValue : it->second;
}

std::string PrefsStore::Serialized() const { return Serialize(ints_, strings_); }

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = FindKey(strings_, key);
    return it == strings_.end() ? defaultValue : it->second;
}

bool PrefsStore::HasKey(const std::string& key) const {
    return FindKey(ints_, key) != ints_.end() || FindKey(strings_, key) != strings_.end();
}

void PrefsStore::SetInt(const std::string& key, int value) {
    std::string stored = ToValidUtf8(key);
    // Removing the string first keeps each key in one map, which GetInt, GetString and
    // ParseDocument's int-or-string rule rely on.
    const bool replacedString = strings_.erase(stored) > 0;
    // For a key already present, try_emplace leaves the old value in place, so it can be compared
    // with the new one below.
    const auto [it, inserted] = ints_.try_emplace(std::move(stored), value);
    if (inserted || replacedString || it->second != value) {
        it->second = value;
        MarkChanged();
    }
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
    std::string stored = ToValidUtf8(key);
    // Cleaned before the comparison, so setting the same malformed text twice is not seen as a
    // change.
    std::string text = ToValidUtf8(value);
    const bool replacedInt = ints_.erase(stored) > 0;
    // Passes a copy, because `text` is still needed for the comparison and the assignment.
    const auto [it, inserted] = strings_.try_emplace(std::move(stored), text);
    if (inserted || replacedInt || it->second != text) {
        it->second = std::move(text);
        MarkChanged();
    }
}

void PrefsStore::DeleteKey(const std::string& key) {
    const std::string stored = ToValidUtf8(key);
    // Adding the counts makes both erases run; a short-circuiting "or" would skip the second after
    // a hit in the first.
    if (ints_.erase(stored) + strings_.erase(stored) > 0) MarkChanged();
}

void PrefsStore::DeleteAll() {
    if (ints_.empty() && strings_.empty()) return;
    ints_.clear();
    strings_.clear();
    MarkChanged();
}

void PrefsStore::MarkChanged() {
    dirty_ = true;
    if (held_) changedSinceHold_ = true;
}

// Copies both maps, and the dirty state moves to the copy: heldDirty_ now says whether the
// snapshot still needs writing, and changedSinceHold_ starts afresh for the live values.
void PrefsStore::Hold() {
    if (held_) return;
    held_ = true;
    heldInts_ = ints_;
    heldStrings_ = strings_;
    heldDirty_ = dirty_;
    changedSinceHold_ = false;
}

void PrefsStore::Release() {
    if (!held_) return;
    held_ = false;
    heldInts_.clear();
    heldStrings_.clear();
    // If the snapshot was flushed during the hold and nothing changed since, the store is clean.
    // Otherwise the live maps, which include anything unsaved in the snapshot, go out at the next
    // flush.
    dirty_ = heldDirty_ || changedSinceHold_;
}

// Having nothing to write is tested first, so an unchanged store returns true even before Load or
// with saving disabled. While held, true speaks for the snapshot: later changes may still be
// waiting and IsDirty may be true.
bool PrefsStore::Flush() {
    // While held, only the held document may be written, and only once.
    if (held_ ? !heldDirty_ : !dirty_) return true;
    if (!loaded_) {
        ReportWriteFailure("not saving " + storage_.Describe() +
                           ": Flush before Load would replace the saved prefs");
        return false;
    }
    if (savingDisabled_) return false;
    std::string error;
    const std::string document = held_ ? Serialize(heldInts_, heldStrings_) : Serialize(ints_, strings_);
    if (!storage_.Commit(document, error)) {
        // Raises the notice at the first failure of a run only. Without this test each retry would
        // raise it again after TakeNotice had cleared it.
        if (!saveFailing_) {
            saveFailing_ = true;
            untoldSaveFailure_ = true;
        }
        ReportWriteFailure("could not save " + storage_.Describe() + ": " + error +
                           " (will keep retrying)");
        return false;
    }
    if (held_) {
        // The snapshot is stored now, so the live values are dirty only if they changed after
        // Hold.
        heldDirty_ = false;
        dirty_ = changedSinceHold_;
    } else {
        dirty_ = false;
    }
    // Lets the next run of failures print its own warning.
    writeFailureReported_ = false;
    saveFailing_ = false;
    untoldSaveFailure_ = false;  // too late to say: it is saved now
    return true;
}

bool PrefsStore::FlushIfDue(double realSeconds) {
    // Tested here as well as in Flush so that a frame with nothing to write does not move the time
    // of the last write.
    if (held_ ? !heldDirty_ : !dirty_) return true;
    const bool clockUsable = std::isfinite(realSeconds);
    // With a last write at 10.0, a call at 10.2 waits, one at 10.25 writes, and one at 9.0 writes
    // because the clock went back. A clock that is not finite does not delay the write and is not
    // recorded.
    if (wroteBefore_ && clockUsable && realSeconds >= lastWriteSeconds_ &&
        realSeconds - lastWriteSeconds_ < kMinSecondsBetweenWrites) {
        return true;
    }
    if (clockUsable) {
        wroteBefore_ = true;
        // Recorded before the attempt, so a failing write is also retried no sooner than the
        // interval allows, instead of on every frame.
        lastWriteSeconds_ = realSeconds;
    }
    return Flush();
}

// Each exchange reads and clears its flag, so a notice is given once. One call yields at most one,
// in this order of precedence; the others wait for later calls.
PrefsNotice PrefsStore::TakeNotice() {
    if (std::exchange(untoldSavingDisabled_, false)) return PrefsNotice::SavingDisabled;
    if (std::exchange(untoldSetAside_, false)) return setAsideKept_ ? PrefsNotice::SetAside : PrefsNotice::NotKept;
    if (std::exchange(untoldSaveFailure_, false)) return PrefsNotice::SaveFailed;
    return PrefsNotice::None;
}

void PrefsStore::ReportWriteFailure(const std::string& message) {
    // The flag is cleared by a successful commit, so retries that keep failing add no further
    // lines.
    if (writeFailureReported_) return;
    writeFailureReported_ = true;
    Warn(message);
}

}  // namespace engine
