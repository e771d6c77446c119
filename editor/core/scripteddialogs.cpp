/*
 * Implements the scripted Dialogs. answer, chooseFile and chooseFolder each fill their own queue,
 * and every message, file or folder call records its request before it takes the front reply of
 * the matching queue. When a call finds its queue empty, the call is noted in unexpected_ and it
 * falls back to the request's default button or to no path. unexpected() adds counts of replies
 * left unused, so a test can see whether the script and the dialogs lined up exactly. clearShown
 * empties the records but keeps the queues and the notes.
 */
#include "core/scripteddialogs.h"

namespace kestrin {

namespace {

// Pops the front reply, so the caller must first make sure the queue is not empty. A scripted
// nullopt stands for a cancelled chooser and comes back as nullopt; any scripted path comes back
// as chosen.
std::optional<QString> take(std::deque<std::optional<QString>>& answers) {
    const bool chosen = answers.front().has_value();
    const QString path = answers.front().value_or(QString());
    answers.pop_front();
    if (!chosen) return std::nullopt;
    return path;
}

} // namespace

ScriptedDialogs& ScriptedDialogs::answer(Answer a) {
    answers_.push_back(a);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::chooseFile(std::optional<QString> path) {
    fileAnswers_.push_back(std::move(path));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::chooseFolder(std::optional<QString> path) {
    folderAnswers_.push_back(std::move(path));
    return *this;
}

Answer ScriptedDialogs::message(QWidget*, const MessageRequest& request) {
    messages.push_back(request);
    // A message with only an OK button never takes a scripted answer, so the script holds replies
    // to real questions only.
    if (request.buttons == Buttons::ok) return Answer::ok;
    if (answers_.empty()) {
        unexpected_.append(QStringLiteral("pregunta sin respuesta: ") + request.text);
        // An unscripted question answers with the request's default button, and the note is what
        // unexpected() later reports.
        return request.defaultButton;
    }
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::file(QWidget*, const FileRequest& request) {
    files.push_back(request);
    if (fileAnswers_.empty()) {
        unexpected_.append(QStringLiteral("selector de archivo sin respuesta: ") + request.title);
        return std::nullopt;
    }
    return take(fileAnswers_);
}

std::optional<QString> ScriptedDialogs::folder(QWidget*, const FolderRequest& request) {
    folders.push_back(request);
    if (folderAnswers_.empty()) {
        unexpected_.append(QStringLiteral("selector de carpeta sin respuesta: ") + request.title);
        return std::nullopt;
    }
    return take(folderAnswers_);
}

QStringList ScriptedDialogs::unexpected() const {
    QStringList all = unexpected_;
    if (!answers_.empty())
        all.append(QStringLiteral("respuestas sin usar: %1").arg(answers_.size()));
    if (!fileAnswers_.empty())
        all.append(QStringLiteral("archivos sin usar: %1").arg(fileAnswers_.size()));
    if (!folderAnswers_.empty())
        all.append(QStringLiteral("carpetas sin usar: %1").arg(folderAnswers_.size()));
    return all;
}

void ScriptedDialogs::clearShown() {
    messages.clear();
    files.clear();
    folders.clear();
}

} // namespace kestrin
