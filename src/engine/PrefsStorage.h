// Where the preference store keeps its bytes. The store only ever asks for whole documents: read
// the current one, read the one before it, replace the current one in a single step. That is
// enough to sit on top of files on the desktop and on a browser's key/value storage later.
#pragma once

#include <string>

namespace engine {

enum class PrefsReadStatus {
    Ok,       // data holds the whole document
    Missing,  // nothing stored yet; not an error
    Failed,   // something is there but could not be read; error says why
    Denied,   // something is there that we may not read (permissions): not corrupt, and not
              // ours to move or replace; error says why
};

// What became of an unreadable current document: kept where nothing will write over it, or not
// (no room, no name free), and a short note for the warning line either way.
struct SetAsideResult {
    bool kept = false;
    std::string note;
};

struct PrefsReadResult {
    PrefsReadStatus status = PrefsReadStatus::Missing;
    std::string data;
    std::string error;
};

class PrefsStorage {
public:
    virtual ~PrefsStorage() = default;

    // The current document.
    virtual PrefsReadResult ReadPrimary() = 0;
    // The document that was current before the last successful Commit.
    virtual PrefsReadResult ReadBackup() = 0;

    // Makes data the current document in one step, keeping the document it replaces as the
    // backup. On failure returns false with a short reason in error and leaves what was stored
    // readable as before. After a successful SetAsideCorruptPrimary (or a failed one: the
    // storage must remember) the unreadable primary must never become the backup.
    virtual bool Commit(const std::string& data, std::string& error) = 0;

    // Moves an unreadable current document out of the way so that it is not lost and so that
    // the good backup survives the next Commit. Says whether it was kept, and a short note for
    // the warning line, e.g. where the document went, or why it could not be moved. One that was
    // not kept is written over by the next Commit.
    virtual SetAsideResult SetAsideCorruptPrimary() = 0;

    // Names the storage in messages, e.g. the path of the current document.
    virtual std::string Describe() const = 0;
};

}  // namespace engine
