#pragma once

#include <QWidget>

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
    // source details); the start page for any other.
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

} // namespace velukons
