// Answers the modal boxes and dialogs that a command opens, in order, and
// records what each one was.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"

struct ModalSeen {
    std::string kind;  // "box", "open", "save", "dialog"
    std::string title;
    std::string text;  // a box's text, or the name a file dialog started with
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

using ModalAnswer = std::function<void(QWidget*)>;

class ModalScript {
public:
    // Each answer handles one modal and must close it.
    explicit ModalScript(std::vector<ModalAnswer> answers)
        : State(std::make_shared<Shared>())
    {
        State->answers = std::move(answers);
        Arm(State);
    }

    // Disarmed at the end of its scope, so that an answer left over cannot
    // answer a later test's box; the test that left it fails instead.
    ~ModalScript()
    {
        delete State->poll.data();
        if (Remaining() > 0)
            ADD_FAILURE() << Remaining() << " modal answer(s) unused: the modal they expected never opened";
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    const std::vector<ModalSeen>& Seen() const { return State->seen; }
    size_t Remaining() const { return State->answers.size() - State->next; }

private:
    struct Shared {
        std::vector<ModalAnswer> answers;
        size_t next = 0;
        std::vector<ModalSeen> seen;
        QPointer<QObject> poll;
    };

    static void Arm(std::shared_ptr<Shared> s)
    {
        if (s->next >= s->answers.size())
            return;
        s->poll = OnNextModal([s](QWidget* modal) {
            s->seen.push_back(Describe(modal));
            ModalAnswer answer = s->answers[s->next++];
            Arm(s);
            QPointer<QWidget> guard(modal);
            answer(modal);
            // A failed assertion inside the answer must not leave the modal
            // open, or the test would hang until its timeout.
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "a modal answer left \"" << guard->windowTitle().toStdString() << "\" open";
                guard->close();
            }
        });
    }

    static ModalSeen Describe(QWidget* modal)
    {
        ModalSeen seen;
        seen.title = modal->windowTitle().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.kind = "box";
            seen.text = box->text().toStdString();
            seen.icon = box->icon();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen.kind = files->acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
            if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
                seen.text = name->text().toStdString();
        } else {
            seen.kind = "dialog";
        }
        return seen;
    }

    std::shared_ptr<Shared> State;
};

inline ModalAnswer Press(const char* button)
{
    return [button](QWidget* modal) {
        if (!ClickButton(modal, QString::fromUtf8(button)))
            modal->close();
    };
}

// Types a path into a file dialog and confirms it.
inline ModalAnswer ChooseFile(const std::string& path)
{
    return [path](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        if (!files) {
            modal->close();
            return;
        }
        // As a user typing it: whatever the list had selected no longer counts.
        if (auto* list = files->findChild<QListView*>("listView"))
            list->clearSelection();
        if (auto* field = files->findChild<QLineEdit*>("fileNameEdit")) {
            // The field must hold the focus as when typed in, or the dialog puts the
            // name of what its list selects over the text (in its own folder).
            QApplication::setActiveWindow(files);
            field->setFocus();
            field->setText(QString::fromStdString(path));
        }
        QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
    };
}

inline ModalAnswer CancelDialog()
{
    return [](QWidget* modal) {
        if (auto* files = qobject_cast<QFileDialog*>(modal))
            files->reject();
        else
            modal->close();
    };
}
