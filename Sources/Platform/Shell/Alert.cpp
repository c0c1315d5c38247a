/*
 * Shows an alert as a Qt message box and reports which button ended it. `runModal` builds the box
 * on its stack and publishes it through `Impl` while the nested loop runs, which is how
 * `pressButton` and `isRunning`, called from inside that loop, reach it.
 */
#include "Platform/Shell/Alert.hpp"

#include "Platform/Shell/Application.hpp"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace platform::shell {

struct Alert::Impl {
    QMessageBox* box = nullptr;
    std::vector<QAbstractButton*> buttons;
};

Alert::Alert() : impl_(std::make_unique<Impl>()) {}
Alert::~Alert() = default;

void Alert::addButton(const std::string& title) { buttons_.push_back(title); }

int Alert::runModal()
{
    QMessageBox box;
    box.setText(QString::fromStdString(messageText));
    box.setInformativeText(QString::fromStdString(informativeText));
    box.setIcon(style == AlertStyle::critical  ? QMessageBox::Critical
                : style == AlertStyle::warning ? QMessageBox::Warning
                                               : QMessageBox::Information);
    // Works on a copy, so the fallback "OK" does not show up in `buttons()`.
    std::vector<std::string> titles = buttons_.empty() ? std::vector<std::string>{"OK"} : buttons_;
    impl_->buttons.clear();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        QPushButton* button = box.addButton(QString::fromStdString(titles[i]), role);
        impl_->buttons.push_back(button);
        if (i == 0) box.setDefaultButton(button);
    }
    // Points at a local, so it must be reset before this function returns. The button pointers
    // stay in the list after the box is gone; `pressButton` tests `box` first and so does not
    // touch them.
    impl_->box = &box;
    Application* app = Application::shared();
    if (app) app->enterModal();
    box.exec();
    if (app) app->leaveModal();
    impl_->box = nullptr;
    QAbstractButton* pressed = box.clickedButton();
    for (size_t i = 0; i < impl_->buttons.size(); ++i)
        if (impl_->buttons[i] == pressed) return int(i);
    // Reached when no button was recorded as clicked or the one clicked is not in the list.
    return -1;
}

void Alert::pressButton(int index)
{
    if (!impl_->box || index < 0 || size_t(index) >= impl_->buttons.size()) return;
    impl_->buttons[size_t(index)]->click();
}

bool Alert::isRunning() const { return impl_->box != nullptr; }

void Alert::presentError(const std::string& description)
{
    Alert alert;
    alert.messageText = description;
    alert.style = AlertStyle::warning;
    alert.runModal();
}

} // namespace platform::shell
