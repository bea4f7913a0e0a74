#pragma once

#include "model/catalogues/TOVRLanguage.h"
#include "services/AgentEnvDoc.h"

#include <QString>

namespace tovr {

// The lines of the agents' setup note, and how a note already in a file is read: which of its
// lines are ours as we write them, and what it becomes when restated.
struct AgentNoteText {
    // "Node / Ruby" or one of them: the languages that the mise line speaks for.
    static QString miseLine(bool node, bool ruby);
    // `owner` gives `language` in a new terminal.
    static QString ownerLine(TOVRLanguage language, const AgentLanguageOwner& owner);

    // The user changed a line of our note or added one to it.
    static bool isEdited(const QString& text);
    // `text` with the lines our note (from its marker to its closing paragraph) states about
    // the Mac put as `section` states them now, in their places; every other line stays where
    // it is. `text` itself where it holds no note of ours.
    static QString restated(const QString& text, const QString& section);
};

} // namespace tovr
