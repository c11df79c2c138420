#pragma once

#include <QDialog>
#include <optional>

class QLabel;

namespace velukons {

// msgSplash1: the message window that tells the user what the program waits for.
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    MessageWindow();

    void set_lines(const std::optional<QString>& line1, const std::optional<QString>& line2,
                   const std::optional<QString>& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* title_;
    QLabel* line1_;
    QLabel* line2_;
    bool loaded_ = false;
};

MessageWindow& message_window();

} // namespace velukons
