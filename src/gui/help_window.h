#pragma once

#include <QWidget>
#include <functional>

class QHelpEngine;
class QTextBrowser;

namespace velukons {

// The program's help in a window of its own: contents, index and full-text search beside the
// page. One window serves every request; it speaks the program's language.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // collection: a help collection the window may write its search index beside.
    explicit HelpWindow(const QString& collection);

    // Shows the page of a help context (1 main window, 100 set editor, 200 protocol, 300
    // source details, 400 the login, 500 a message or question); the start page for any other.
    void show_context(int context);

private:
    QHelpEngine* engine_;
    QTextBrowser* page_;
};

// Opens the help at the page of the context, or says that the help is not installed.
void show_help(int context);

// The help context of the active window: the property set_help_context gives a form, 1 (the
// main window's) when the active window has none.
int active_help_context(QWidget* active_window);

// F1 opens the help at the page of the window the user works in, in every window of the program:
// a dialog that holds the input (the login, a question, the details) first, else the window
// window_in_use names. Works as long as owner lives.
void install_help_key(QObject* owner, std::function<QWidget*()> window_in_use);

} // namespace velukons
