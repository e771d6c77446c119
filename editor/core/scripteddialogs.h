#pragma once

// Dialogs that answer from a script instead of asking anyone, and remember what was shown.
// Messages with a single OK button need no script; questions, file and folder choosers take
// their answers in order. Anything that arrives unscripted is noted in unexpected().

#include "core/dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace kestrin {

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs& answer(Answer a);
    ScriptedDialogs& chooseFile(std::optional<QString> path);
    ScriptedDialogs& chooseFolder(std::optional<QString> path);

    Answer message(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> file(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> folder(QWidget* parent, const FolderRequest& request) override;

    std::vector<MessageRequest> messages;
    std::vector<FileRequest> files;
    std::vector<FolderRequest> folders;

    // Dialogs shown without a scripted answer, and answers left unused.
    QStringList unexpected() const;
    // Forgets what was shown (the script stays).
    void clearShown();

private:
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> fileAnswers_;
    std::deque<std::optional<QString>> folderAnswers_;
    QStringList unexpected_;
};

} // namespace kestrin
