#pragma once
// What the file-name field's tests share: the field on a real window beside a button, in a
// temporary folder that holds two files and a subfolder, every change it raises recorded, and
// the file dialog answered through its seam (each request recorded) until a test asks for the
// real one. Each test object derives from TFileNameEditTest, which makes all this anew for
// every test.

#include "FileDialog.h"
#include "FileNameEdit.h"
#include "ScopedAnswerer.h"
#include "TestFiles.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QLineEdit;
class QPushButton;

// The filters the field's filter text makes, as the dialog names them.
inline const QString ExeFilter = QStringLiteral("Vask Game Executables (*.exe)");
inline const QString AllFilter = QStringLiteral("All files (*.*) (*)");

QString Native(const std::filesystem::path& path);
QUrl FileUrl(const std::filesystem::path& path);
// A small file of no stamp, where only the name matters.
void MakeFile(const std::filesystem::path& path);

class TFileNameEditTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<TTempDir> FDir;
    std::unique_ptr<QWidget> FWindow;
    TFileNameEdit* FEdit = nullptr;
    QPushButton* FOther = nullptr;
    std::vector<QString> FChanges;
    bool FChangedInsideDrop = false;
    std::vector<TOpenFileRequest> FRequests;
    TOpenFileAnswer FAnswer;
    QString FStartFolder;
    // Records each request and gives FAnswer, until a test asks for the real dialog.
    std::optional<TDialogAnswerer> FDialogs;

    QLineEdit* Line() const { return FEdit->LineEdit(); }
    QString Tmp() const { return Native(FDir->Path()); }
    // "%1" in a text stands for the temporary folder; "/" for the system's separator.
    QString InTmp(const QString& text) const;
    const TOpenFileRequest& LastRequest() const { return FRequests.back(); }

    void ShowActive();
    // Drags the urls onto the target and drops them, as the shell does; tells whether the
    // field took the drag and the drop, and notes whether the text changed before the drop
    // had its answer.
    void Drop(QWidget* target, const QList<QUrl>& urls, bool& entered, bool& dropped);

    // Types text into the empty, focused field.
    QAbstractItemView* TypeIntoEmptyField(const QString& text);
    // Types text at the end of the focused field, which holds start; only the typed keys ask
    // for suggestions.
    QAbstractItemView* TypeAfter(const QString& start, const QString& text);
    // Types text into the empty, focused field and waits until the list offers that many paths.
    QAbstractItemView* TypeForSuggestions(const QString& text, int offered);

protected slots:
    void init();
    void cleanup();
};
