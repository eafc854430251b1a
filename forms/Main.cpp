#include "Main.h"

#include "FileNameEdit.h"
#include "MessageBox.h"
#include "StampFile.h"
#include "StampMessages.h"
#include "VersionStamp.h"
#include "controls/FileNamePath.h"
#include "faults/RunGuarded.h"
#include "look/FormLook.h"
#include "threads/FileOperation.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <optional>

namespace {

// Where the window opens, as far as the screen allows; Main.ui gives only its size.
constexpr int FormLeft = 192;
constexpr int FormTop = 107;

struct TStampRead {
    TStampOutcome Outcome;
    TVersionStamp Stamp;
};

// The file operations run where a stalled file cannot freeze the window (threads/FileOperation.h).
TStampRead ReadStampOf(QWidget* window, const std::filesystem::path& path) {
    return RunFileOperation<TStampRead>(window, foRead, [path] {
        TStampRead read;
        read.Outcome = ReadStamp(path, read.Stamp);
        return read;
    });
}

TStampOutcome WriteStampTo(QWidget* window, const std::filesystem::path& path,
                           TVersionStamp stamp) {
    return RunFileOperation<TStampOutcome>(window, foWrite,
                                           [path, stamp] { return WriteStamp(path, stamp); });
}

void ShowStampMessage(QWidget* owner, TStampOccasion occasion) {
    const TStampMessage message = StampMessageFor(occasion);
    ShowMessageBox(owner, QString::fromUtf8(message.Text), QString::fromUtf8(message.Caption));
}

void FillSelector(QComboBox* box, TSelector selector) {
    QStringList items;
    for (const std::string& item : SelectorItems(selector))
        items << QString::fromStdString(item);
    box->addItems(items);
}

// An index outside the list leaves the box showing no item, as a drop-down list does.
void ShowIndex(QComboBox* box, int32_t index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

TFrmMain::TFrmMain(QWidget* owner) : TForm(owner) {
    GiveControlFace(this);
    setupUi(this);
    SetUpWindow();
    SetUpControls();
    ConnectHandlers();
    RunGuarded([this] { FormCreate(); });
}

void TFrmMain::SetUpWindow() {
    // A fixed-size window that can be minimised but not maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    move(FormLeft, FormTop);
    GiveFormLook(this, {RadBeta, RadRelease}, LblVersion);
    SetIconOnceShown(WindowIcon());
}

void TFrmMain::SetUpControls() {
    FillSelector(RelVerVendor, seReleaseVendor);
    FillSelector(RelVerMajor, seReleaseMajor);
    FillSelector(RelVerMinor, seReleaseMinor);
    FillSelector(BetaVerMajor, seBetaMajor);
    FillSelector(BetaVerMinor, seBetaMinor);

    EdtFileName->SetFilter(QStringLiteral("Vask Game Executables|*.exe|All files (*.*)|*.*"));
    EdtFileName->SetInitialText(QStringLiteral("game.exe"));

    KeepCheckedRadioTabStop();
    BtnSave->setFocus(Qt::OtherFocusReason);
}

void TFrmMain::ConnectHandlers() {
    // Qt's widget code must not be unwound by a fault: each handler shows its own.
    const auto guarded = [this](void (TFrmMain::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    // The radio handler runs whenever a button becomes checked, by a click, a key, assistive
    // technology or the program, once for each change.
    for (QRadioButton* button : {RadBeta, RadRelease})
        connect(button, &QRadioButton::toggled, this,
                [click = guarded(&TFrmMain::RadBetaClick)](bool checked) {
                    if (checked)
                        click();
                });
    connect(RelVerVendor, &QComboBox::activated, this, guarded(&TFrmMain::RelVerVendorChange));
    connect(RelVerMajor, &QComboBox::activated, this, guarded(&TFrmMain::RelVerMajorChange));
    connect(RelVerMinor, &QComboBox::activated, this, guarded(&TFrmMain::RelVerMinorChange));
    connect(BetaVerMajor, &QComboBox::activated, this, guarded(&TFrmMain::BetaVerMajorChange));
    connect(BetaVerMinor, &QComboBox::activated, this, guarded(&TFrmMain::BetaVerMinorChange));
    connect(BtnSave, &QPushButton::clicked, this, guarded(&TFrmMain::BtnSaveClick));
    // The field runs its Change handlers guarded already.
    connect(EdtFileName, &TFileNameEdit::Change, this, &TFrmMain::EdtFileNameChange);
    // Each key that changes the path brings a read of the file it names.
    ExpectFileOperationAtKeys(EdtFileName->LineEdit());
    connect(RadBeta, &QRadioButton::toggled, this, &TFrmMain::KeepCheckedRadioTabStop);
}

// Of the two radio buttons only the checked one is a tab stop; the other is reached with the
// arrow keys, as in a group of radio buttons on Windows.
void TFrmMain::KeepCheckedRadioTabStop() {
    for (QRadioButton* button : {RadBeta, RadRelease})
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TFrmMain::FormCreate() {
    UpdateVersionLabel();
}

void TFrmMain::UpdateVersionLabel() {
    LblVersion->setText(QString::fromStdString(SelectionText(CheckedSelection())));
}

TSelection TFrmMain::CheckedSelection() const {
    // A box that shows no item gives the index -1.
    if (RadBeta->isChecked())
        return TBetaParts{BetaVerMajor->currentIndex(), BetaVerMinor->currentIndex()};
    return TReleaseParts{RelVerVendor->currentIndex(), RelVerMajor->currentIndex(),
                         RelVerMinor->currentIndex()};
}

// The panel of the checked kind shows, the other hides.
void TFrmMain::ShowCheckedKindPanel() {
    PnlBeta->setVisible(RadBeta->isChecked());
    PnlRelease->setVisible(!RadBeta->isChecked());
}

void TFrmMain::RadBetaClick() {
    ShowCheckedKindPanel();
    UpdateVersionLabel();
}

void TFrmMain::RelVerVendorChange() {
    UpdateVersionLabel();
}

void TFrmMain::RelVerMajorChange() {
    UpdateVersionLabel();
}

void TFrmMain::RelVerMinorChange() {
    UpdateVersionLabel();
}

void TFrmMain::BetaVerMajorChange() {
    UpdateVersionLabel();
}

void TFrmMain::BetaVerMinorChange() {
    UpdateVersionLabel();
}

void TFrmMain::EdtFileNameChange() {
    const auto [outcome, stamp] = ReadStampOf(this, FileSystemPathOf(EdtFileName->Text()));
    if (const std::optional<TStampOccasion> failure = FailureOccasionOf(outcome)) {
        ShowStampMessage(this, *failure);
        return;
    }
    // The path names a client: the user has reached a file, and the next click is meant for
    // the controls, not for a suggestion over them.
    EdtFileName->CloseSuggestionsUntilTyped();
    if (!StampMatches(stamp)) {
        ShowStampMessage(this, soReadMismatch);
        return;
    }
    ShowStampMessage(this, soReadMatches);

    RadBeta->setEnabled(true);
    RadRelease->setEnabled(true);
    // Checking one radio button of the pair unchecks the other; the checked one cannot be
    // unchecked on its own.
    const TSelection stored = SelectionOf(stamp.Version);
    if (const auto* beta = std::get_if<TBetaParts>(&stored)) {
        RadBeta->setChecked(true);
        ShowIndex(BetaVerMajor, beta->MajorIndex);
        ShowIndex(BetaVerMinor, beta->MinorIndex);
    } else {
        const auto& release = std::get<TReleaseParts>(stored);
        RadRelease->setChecked(true);
        ShowIndex(RelVerVendor, release.VendorIndex);
        ShowIndex(RelVerMajor, release.MajorIndex);
        ShowIndex(RelVerMinor, release.MinorIndex);
    }
    ShowCheckedKindPanel();
    UpdateVersionLabel();
}

void TFrmMain::BtnSaveClick() {
    const int32_t version = SelectionVersion(CheckedSelection());
    const TStampOutcome outcome =
        WriteStampTo(this, FileSystemPathOf(EdtFileName->Text()), {version, CheckValueOf(version)});
    ShowStampMessage(this, FailureOccasionOf(outcome).value_or(soWriteDone));
}
