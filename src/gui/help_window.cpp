/*
 * Shows the program's help in one window built on Qt's help engine. A request comes in with a
 * context number, the installed collection is looked up and copied to a cache the engine can write
 * to, and the window is created if none exists. It then turns the number into a page address,
 * which the text browser loads through the engine. A filter on the application watches for F1 and
 * takes the context from a property of the window in use.
 */
#include "gui/help_window.h"

#include "common/error_box.h"
#include "common/help_file.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "platform/front_end.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <utility>

namespace velukons {
namespace {

// Pages come out of the compressed help file, not from the disk.
class HelpPage : public QTextBrowser {
public:
    HelpPage(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    // Addresses with the qthelp scheme mean nothing to the base class, so pages, images and style
    // sheets under it are read from the engine. Other schemes keep the browser's own handling.
    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == u"qthelp") {
            return engine_->fileData(name);
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* engine_;
};

// QFile::copy refuses to overwrite, so an existing target is removed first. The result of the
// removal is not needed: if the old file is still there, the copy fails and says so.
bool copy_replacing(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The installed help may lie in a folder the user cannot write to, and the help engine keeps
// its search index beside the collection: it works on a copy in the user's cache, renewed when
// the installed help is newer.
QString working_copy(const QString& installed) {
    const QFileInfo collection(installed);
    const QString documentation =
        collection.absoluteDir().filePath(collection.completeBaseName() + QStringLiteral(".qch"));
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                     QStringLiteral("/help"));
    if (!QDir().mkpath(cache.path())) {
        return installed;
    }
    const QString copy = cache.filePath(collection.fileName());
    const QString documentation_copy = cache.filePath(QFileInfo(documentation).fileName());
    const QFileInfo copied(copy);
    // Equal times count as up to date, since some systems carry the file time over to the copy.
    // The documentation file is checked too, so a renewal that ended after the first file is done
    // again.
    if (copied.exists() && copied.lastModified() >= collection.lastModified() &&
        QFileInfo::exists(documentation_copy)) {
        return copy;
    }
    // The search index in the dot folder belongs to the old copy; it goes before the new files
    // arrive, so the engine builds a fresh one.
    QDir(cache.filePath(QLatin1Char('.') + collection.completeBaseName())).removeRecursively();
    if (!copy_replacing(installed, copy) || !copy_replacing(documentation, documentation_copy)) {
        return installed;
    }
    // A copy keeps the installed file's read-only mode; the engine must be able to write.
    for (const QString& path : {copy, documentation_copy}) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    return copy;
}

// A QPointer turns null by itself when the window is destroyed, which happens on close because of
// WA_DeleteOnClose; the next request then sees that a new window is needed.
QPointer<HelpWindow>& the_window() {
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow(const QString& collection)
    : engine_(new QHelpEngine(collection, this)), page_(new HelpPage(engine_, this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(program_title() + QStringLiteral(" - ") + get_label(label::help_title));
    engine_->setupData();

    auto* index_filter = new QLineEdit(this);
    index_filter->setClearButtonEnabled(true);
    auto* index_page = new QWidget(this);
    auto* index_layout = new QVBoxLayout(index_page);
    index_layout->addWidget(index_filter);
    index_layout->addWidget(engine_->indexWidget());
    connect(index_filter, &QLineEdit::textChanged, engine_->indexWidget(),
            [this](const QString& text) { engine_->indexWidget()->filterIndices(text); });

    QHelpSearchEngine* search = engine_->searchEngine();
    auto* search_page = new QWidget(this);
    auto* search_layout = new QVBoxLayout(search_page);
    search_layout->addWidget(search->queryWidget());
    search_layout->addWidget(search->resultWidget());
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
            [search] { search->search(search->queryWidget()->searchInput()); });
    // Indexing is merely scheduled and starts from the event loop, so the constructor does not
    // wait for it.
    search->scheduleIndexDocumentation();

    auto* tabs = new QTabWidget(this);
    tabs->addTab(engine_->contentWidget(), get_label(label::help_contents));
    tabs->addTab(index_page, get_label(label::help_index));
    tabs->addTab(search_page, get_label(label::help_search));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs);
    splitter->addWidget(page_);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({300, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(900, 620);

    // The contents come in the background; shown whole, with the current page marked.
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        engine_->contentWidget()->expandAll();
        engine_->contentWidget()->setCurrentIndex(
            engine_->contentWidget()->indexOf(page_->source()));
    });
    const auto show_url = [this](const QUrl& url) { page_->setSource(url); };
    connect(engine_->contentWidget(), &QHelpContentWidget::linkActivated, this, show_url);
    connect(engine_->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [show_url](const QHelpLink& link, const QString&) { show_url(link.url); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, show_url);
}

// Context 100 is looked up as the keyword context.100 and the first link wins. Without a match the
// index page of the first registered documentation is taken; with no documentation registered the
// address stays invalid and the page is left unchanged.
void HelpWindow::show_context(int context) {
    QUrl url;
    const QList<QHelpLink> links =
        engine_->documentsForIdentifier(QStringLiteral("context.%1").arg(context));
    if (!links.isEmpty()) {
        url = links.first().url;
    } else {
        const QStringList namespaces = engine_->registeredDocumentations();
        if (!namespaces.isEmpty()) {
            url = QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(namespaces.first()));
        }
    }
    if (url.isValid()) {
        page_->setSource(url);
        // In a new window the contents may not have arrived yet and nothing is found to mark; the
        // contentsCreated handler then marks the page.
        engine_->contentWidget()->setCurrentIndex(engine_->contentWidget()->indexOf(url));
    }
}

void show_help(int context) {
    const QString installed = help_file_to_open(program_info());
    if (installed.isEmpty()) {
        show_message(get_label(label::help_file_missing));
        return;
    }
    QPointer<HelpWindow>& window = the_window();
    if (!window) {
        window = new HelpWindow(working_copy(installed));
    }
    window->show_context(context);
    // Opened from a dialog that holds the input, the help holds it in turn, or it could not be
    // read until the dialog is closed; opened from a window, it stays beside it.
    const Qt::WindowModality modality =
        QApplication::activeModalWidget() && QApplication::activeModalWidget() != window
            ? Qt::ApplicationModal
            : Qt::NonModal;
    // Qt applies a changed modality when a window is shown, so a visible one is hidden first and
    // shown again below.
    if (window->windowModality() != modality) {
        window->hide();
        window->setWindowModality(modality);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// Catches F1 before any window's shortcuts: a dialog that holds the input blocks the main
// window's, and the help would never open from it.
class HelpKey : public QObject {
public:
    HelpKey(std::function<QWidget*()> window_in_use, QObject* parent)
        : QObject(parent), window_in_use_(std::move(window_in_use)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || !watched->isWidgetType()) {
            return false;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == the_window()) {
            return false; // the help itself
        }
        QWidget* window = modal ? modal : window_in_use_();
        try {
            show_help(active_help_context(window));
        } catch (...) {
            // An exception must not pass through Qt's event delivery, so it ends here as a
            // message.
            show_error(QStringLiteral("F1"), current_exception_as_run_time_error());
        }
        return true;
    }

private:
    std::function<QWidget*()> window_in_use_;
};

} // namespace

// A filter on the application sees events before the objects they are meant for. As a child of
// owner it is deleted with it, and Qt drops a deleted filter by itself.
void install_help_key(QObject* owner, std::function<QWidget*()> window_in_use) {
    qApp->installEventFilter(new HelpKey(std::move(window_in_use), owner));
}

// The property is dynamic, so windows need no common base class for it; a null window gives 1 as
// well.
int active_help_context(QWidget* active_window) {
    const QVariant context = active_window ? active_window->property("helpContext") : QVariant();
    return context.isValid() ? context.toInt() : 1;
}

} // namespace velukons
