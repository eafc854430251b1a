#include "OpenFileDialog.h"

#include "controls/FileNamePath.h"
#include "threads/BackgroundWork.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// How long a listing may take before the dialog says the folder does not answer.
constexpr int AnswerWaitMs = 1000;

bool EndsInSeparator(const QString& text) {
    return text.endsWith(u'/') || text.endsWith(QDir::separator());
}

} // namespace

TOpenFileDialog::TOpenFileDialog(QWidget* parent) : QDialog(parent) {
    BuildControls();
    FAnswerTimer = new QTimer(this);
    FAnswerTimer->setSingleShot(true);
    FAnswerTimer->setInterval(AnswerWaitMs);
    connect(FAnswerTimer, &QTimer::timeout, this, &TOpenFileDialog::SayNotAnswering);
}

void TOpenFileDialog::BuildControls() {
    auto* layout = new QGridLayout(this);
    FFolderLabel = new QLabel(this);
    FFolderLabel->setObjectName(QStringLiteral("folder"));
    FFolderLabel->setAccessibleName(QStringLiteral("Folder"));
    FFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FUpButton = new QToolButton(this);
    FUpButton->setText(QStringLiteral("Up"));
    FUpButton->setObjectName(QStringLiteral("up"));
    FUpButton->setAccessibleName(QStringLiteral("Up one folder"));
    FEntries = new TDialogEntries(this);
    FList = new QListView(this);
    FList->setModel(FEntries);
    // Every row is one line of text: the view need not measure 100,000 of them.
    FList->setUniformItemSizes(true);
    FList->setObjectName(QStringLiteral("entries"));
    FList->setAccessibleName(QStringLiteral("Folder contents"));
    FList->setMinimumSize(420, 240);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("folderState"));
    FStatus->setAccessibleName(QStringLiteral("Folder state"));
    auto* nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    FNameBox = new QLineEdit(this);
    FNameBox->setObjectName(QStringLiteral("fileName"));
    FNameBox->setAccessibleName(QStringLiteral("File name"));
    nameLabel->setBuddy(FNameBox);
    auto* filterLabel = new QLabel(QStringLiteral("Files of &type:"), this);
    FFilterBox = new QComboBox(this);
    FFilterBox->setObjectName(QStringLiteral("fileType"));
    FFilterBox->setAccessibleName(QStringLiteral("Files of type"));
    filterLabel->setBuddy(FFilterBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    FOpenButton = buttons->button(QDialogButtonBox::Open);

    layout->addWidget(FFolderLabel, 0, 0, 1, 2);
    layout->addWidget(FUpButton, 0, 2);
    layout->addWidget(FList, 1, 0, 1, 3);
    layout->addWidget(FStatus, 2, 0, 1, 3);
    layout->addWidget(nameLabel, 3, 0);
    layout->addWidget(FNameBox, 3, 1, 1, 2);
    layout->addWidget(filterLabel, 4, 0);
    layout->addWidget(FFilterBox, 4, 1, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 3);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FUpButton, &QToolButton::clicked, this, &TOpenFileDialog::GoUp);
    // Not activated: a style may activate a row on a single click. Return is taken in
    // eventFilter, before the dialog would confirm the file-name box with it.
    connect(FList, &QListView::doubleClicked, this, &TOpenFileDialog::EntryChosen);
    FList->installEventFilter(this);
    connect(FList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TOpenFileDialog::EntryCurrent);
    connect(FFilterBox, &QComboBox::currentIndexChanged, this, &TOpenFileDialog::ShowEntries);
    // Open confirms what the file-name box holds; Return in the list opens the row instead.
    connect(buttons, &QDialogButtonBox::accepted, this, &TOpenFileDialog::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TOpenFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FList || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EntryChosen(FList->currentIndex());
        return true;
    case Qt::Key_Backspace:
        GoUp();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TOpenFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FNameBox->setFocus(Qt::OtherFocusReason);
    FNameBox->selectAll();
}

void TOpenFileDialog::SetNameFilters(const QStringList& filters, const QString& selected) {
    FFilters = filters;
    const QSignalBlocker blocker(FFilterBox);
    FFilterBox->clear();
    for (const QString& filter : filters)
        FFilterBox->addItem(NameFilterCaption(filter));
    FFilterBox->setCurrentIndex(std::max<int>(0, static_cast<int>(filters.indexOf(selected))));
}

QString TOpenFileDialog::SelectedNameFilter() const {
    return FFilters.value(FFilterBox->currentIndex());
}

void TOpenFileDialog::SetFolder(const QString& folder) {
    FFolder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    FFolderLabel->setText(QDir::toNativeSeparators(FFolder));
    ListFolder();
}

QString TOpenFileDialog::Folder() const {
    return QDir::toNativeSeparators(FFolder);
}

void TOpenFileDialog::SetFileName(const QString& fileName) {
    FNameBox->setText(fileName);
}

QString TOpenFileDialog::ChosenPath() const {
    return FChosenPath;
}

bool TOpenFileDialog::IsListed() const {
    return FListedFolder == FFolder || !FStatus->text().isEmpty();
}

// One listing at a time: while one is under way, the folder moved to meanwhile is listed once it
// ends.
void TOpenFileDialog::ListFolder() {
    FEntries->Clear();
    FListing.reset();
    FListedFolder.clear();
    FStatus->clear();
    FAnswerTimer->start();
    if (FWork)
        return;
    auto listing = std::make_shared<TFolderListing>();
    const QString folder = FFolder;
    FWork = new TBackgroundWork(
        [listing, folder, list = FolderLister()] { *listing = ListDialogFolder(folder, list); },
        this);
    FWorkFolder = folder;
    connect(FWork, &TBackgroundWork::Ended, this, [this, folder, listing] {
        FWork->deleteLater();
        FWork = nullptr;
        Listed(folder, listing);
    });
}

void TOpenFileDialog::Listed(const QString& folder,
                             const std::shared_ptr<TFolderListing>& listing) {
    // Closed meanwhile: its rows are not kept.
    if (!isVisible())
        return;
    if (folder != FFolder) {
        ListFolder();
        return;
    }
    FAnswerTimer->stop();
    FListing = listing;
    FListedFolder = folder;
    FStatus->setText(listing->Readable ? QString() : QStringLiteral("This folder cannot be read."));
    ShowEntries();
}

void TOpenFileDialog::ShowEntries() {
    if (FListing)
        FEntries->Show(*FListing, SelectedNameFilter());
}

void TOpenFileDialog::SayNotAnswering() {
    FStatus->setText(QStringLiteral("This folder does not answer."));
}

void TOpenFileDialog::EntryCurrent(const QModelIndex& index) {
    const TDialogEntry* entry = FEntries->EntryAt(index);
    if (entry != nullptr && !entry->IsFolder)
        FNameBox->setText(entry->Name);
}

// A double click or Return on a row: into a folder, or the file chosen.
void TOpenFileDialog::EntryChosen(const QModelIndex& index) {
    const TDialogEntry* entry = FEntries->EntryAt(index);
    if (entry == nullptr)
        return;
    if (entry->IsFolder) {
        SetFolder(FFolder + u'/' + entry->Name);
        return;
    }
    FNameBox->setText(entry->Name);
    Confirm();
}

void TOpenFileDialog::GoUp() {
    const QString parent = QFileInfo(FFolder).path();
    if (parent != FFolder)
        SetFolder(parent);
}

// The file-name box's text: a folder of the list or one written with a separator at its end is
// moved into; anything else is the choice, whether it exists or not.
void TOpenFileDialog::Confirm() {
    const QString typed = FNameBox->text();
    if (typed.isEmpty())
        return;
    if (EndsInSeparator(typed) || FEntries->FolderRow(typed) >= 0) {
        FNameBox->clear();
        SetFolder(PathOf(typed));
        return;
    }
    FChosenPath = QDir::toNativeSeparators(PathOf(typed));
    accept();
}

QString TOpenFileDialog::PathOf(const QString& typed) const {
    const QString path = QDir::fromNativeSeparators(typed);
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(FFolder + u'/' + path);
}

// What a folder showed is let go as the dialog closes: a folder of 100,000 entries is not kept
// for the next opening.
void TOpenFileDialog::done(int result) {
    FAnswerTimer->stop();
    FEntries->Clear();
    FListing.reset();
    FListedFolder.clear();
    QDialog::done(result);
}
