#pragma once

// A desktop that shows nothing and starts nothing: it remembers the messages and the
// programs asked for, and answers the PATH lookup of `wine` from the test.

#include "orvix/desktop.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace orvix::test {

struct ScriptedDesktop : Desktop {
    struct Message {
        QString caption, text;
        bool operator==(const Message&) const = default;
    };
    struct Start {
        QString program;
        QStringList arguments;
        bool operator==(const Start&) const = default;
    };

    void information(QWidget*, const QString& caption, const QString& text) override {
        messages.push_back({caption, text});
    }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        starts.push_back({program, arguments});
        return startSucceeds;
    }
    QString findExecutable(const QString& name) override {
        return name == QLatin1String("wine") ? wine : QString();
    }

    std::vector<Message> messages;
    std::vector<Start> starts;
    QString wine = QStringLiteral("/usr/bin/wine");
    bool startSucceeds = true;
};

} // namespace orvix::test
