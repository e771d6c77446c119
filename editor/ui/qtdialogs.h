#pragma once

// The dialogs the user sees: the toolkit's message boxes and file choosers.

#include "core/dialogs.h"

namespace kestrin {

class QtDialogs final : public Dialogs {
public:
    Answer message(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> file(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> folder(QWidget* parent, const FolderRequest& request) override;
};

} // namespace kestrin
