/*
 * Builds a fresh window, file-name field and temporary folder for each test, and drives the field
 * with synthetic keys and drops. Qt Test calls init before and cleanup after every test function
 * and data row, so recorded changes and requests never carry over. The typing helpers show the
 * window and focus the line first, then return the completer's list for the test to inspect.
 */
#include "FileNameEditFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace fs = std::filesystem;

QString Native(const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path.string()));
}

QUrl FileUrl(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

void MakeFile(const fs::path& path) {
    MakePatternFile(path, 16);
}

QString TFileNameEditTest::InTmp(const QString& text) const {
    // Works on a copy, since replace edits in place: with /tmp/a as the folder, "%1/gam" becomes
    // "/tmp/a/gam".
    return QDir::toNativeSeparators(QString(text).replace("%1", Tmp()));
}

void TFileNameEditTest::ShowActive() {
    FWindow->show();
    FWindow->activateWindow();
    // A failed QVERIFY returns from this helper alone; the calling test is marked failed but runs
    // on.
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
}

void TFileNameEditTest::Drop(QWidget* target, const QList<QUrl>& urls, bool& entered,
                             bool& dropped) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    const QString before = FEdit->Text();
    QApplication::sendEvent(target, &drop);
    dropped = drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    // The shell waits for the drop's answer: nothing of the drop is done before it has it.
    FChangedInsideDrop = FEdit->Text() != before;
    // Runs the work the field put off until after the drop, so callers can check the new text on
    // return.
    QCoreApplication::processEvents();
}

QAbstractItemView* TFileNameEditTest::TypeIntoEmptyField(const QString& text) {
    ShowActive();
    Line()->setFocus();
    FEdit->SetInitialText(QString());
    QTest::keyClicks(Line(), text);
    // Asked for after the keys, because the field makes its completer at the first key.
    return FEdit->Completer()->popup();
}

QAbstractItemView* TFileNameEditTest::TypeAfter(const QString& start, const QString& text) {
    ShowActive();
    Line()->setFocus();
    FEdit->SetInitialText(start);
    Line()->end(false);
    QTest::keyClicks(Line(), text);
    return FEdit->Completer()->popup();
}

QAbstractItemView* TFileNameEditTest::TypeForSuggestions(const QString& text, int offered) {
    QAbstractItemView* popup = TypeIntoEmptyField(text);
    // A time-out only warns and the list is still returned, so callers must check what it offers.
    if (!QTest::qWaitFor(
            [&] { return popup->isVisible() && popup->model()->rowCount() == offered; }))
        qWarning("the suggestion list did not offer %d paths", offered);
    return popup;
}

void TFileNameEditTest::init() {
    FDir = std::make_unique<TTempDir>();
    fs::create_directory(FDir->Path() / "sub");
    MakeFile(FDir->Path() / "client.exe");
    MakeFile(FDir->Path() / "my client.exe");
    FWindow = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(FWindow.get());
    FOther = new QPushButton(QStringLiteral("Save"), FWindow.get());
    FEdit = new TFileNameEdit(FWindow.get());
    layout->addWidget(FOther);
    layout->addWidget(FEdit);
    FEdit->SetFilter(QStringLiteral("Vask Game Executables|*.exe|All files (*.*)|*.*"));
    FEdit->SetInitialText(QStringLiteral("game.exe"));
    FChanges.clear();
    connect(FEdit, &TFileNameEdit::Change, this, [this] { FChanges.push_back(FEdit->Text()); });
    FRequests.clear();
    FAnswer = {};
    // FAnswer is read at each request, so a test can set it any time before the dialog opens.
    FDialogs.emplace([this](const TOpenFileRequest& request) {
        FRequests.push_back(request);
        return FAnswer;
    });
    FStartFolder = QDir::currentPath();
}

void TFileNameEditTest::cleanup() {
    FDialogs.reset();
    // Leaves the temporary folder before it is removed; Windows will not delete a process's
    // current folder.
    QDir::setCurrent(FStartFolder);
    // Also deletes FEdit and FOther, the window's children; both pointers dangle until the next
    // init.
    FWindow.reset();
    FDir.reset();
}
