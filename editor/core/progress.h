#pragma once

#include <QString>

namespace kestrin {

// What long operations (loading, saving) report to the window that started them: the
// progress bar's maximum and value, and the text of the status bar's second panel.
// Loading reports every line, so implementations decide how often to repaint.
class ProgressStatus {
public:
    virtual ~ProgressStatus() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual int value() const = 0;
    virtual void setStatusText(const QString& text) = 0;
};

} // namespace kestrin
