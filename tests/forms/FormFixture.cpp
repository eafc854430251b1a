#include "FormFixture.h"

#include "FileNameEdit.h"
#include "StampFile.h"
#include "TestFiles.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

QString Flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TFormFixture::TFormFixture()
    : FOldFolder(QDir::currentPath()), FBoxes([this](const TShownBox& box) {
          FLog.Boxes << box.Caption + QStringLiteral(": ") + box.Text;
          FLog.StatesWhileShown << (FForm ? FormState(*FForm) : QString());
      }) {
    QDir::setCurrent(FDir.path());
    FForm = std::make_unique<TFrmMain>();
}

TFormFixture::~TFormFixture() {
    FForm.reset();
    QDir::setCurrent(FOldFolder);
}

std::filesystem::path TFormFixture::Folder() const {
    return FileSystemPathOf(FDir.path());
}

QString TFormFixture::PathIn(const QString& name) const {
    return QDir::toNativeSeparators(FDir.filePath(name));
}

bool TFormFixture::ShowActive() {
    FForm->show();
    FForm->activateWindow();
    return QTest::qWaitForWindowActive(FForm.get());
}

void TFormFixture::NameFile(const QString& path) {
    FForm->EdtFileName->SetText(path);
}

void TFormFixture::ReadClient(const QString& name, TVersionStamp stamp) {
    MakeStampedFile(Folder() / FileSystemPathOf(name), stamp);
    NameFile(PathIn(name));
}

void TFormFixture::ClickSave() {
    QTest::mouseClick(FForm->BtnSave, Qt::LeftButton);
}

std::filesystem::path TFormTest::FileNamed(const QString& name) const {
    return FFixture->Folder() / FileSystemPathOf(name);
}

void TFormTest::MakeWindow() {
    FFixture = std::make_unique<TFormFixture>();
}

void TFormTest::DropWindow() {
    FFixture.reset();
}

void TFormTest::init() {
    MakeWindow();
    QVERIFY(FFixture->ShowActive());
}

void TFormTest::cleanup() {
    DropWindow();
}

QString FormState(const TFrmMain& form) {
    return QStringLiteral("beta %1%2 release %3%4 panels %5%6 release %7,%8,%9 beta %10,%11 | %12")
        .arg(Flag(form.RadBeta->isEnabled()), Flag(form.RadBeta->isChecked()),
             Flag(form.RadRelease->isEnabled()), Flag(form.RadRelease->isChecked()),
             Flag(form.PnlBeta->isVisibleTo(&form)), Flag(form.PnlRelease->isVisibleTo(&form)))
        .arg(form.RelVerVendor->currentIndex())
        .arg(form.RelVerMajor->currentIndex())
        .arg(form.RelVerMinor->currentIndex())
        .arg(form.BetaVerMajor->currentIndex())
        .arg(form.BetaVerMinor->currentIndex())
        .arg(form.LblVersion->text());
}

QString FocusedControl() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("(none)");
    if (qobject_cast<QLineEdit*>(focused) && qobject_cast<TFileNameEdit*>(focused->parentWidget()))
        return focused->parentWidget()->objectName();
    return focused->objectName();
}

void DoAction(QWidget* control, const QString& action) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
    QVERIFY(read && read->actionInterface());
    QVERIFY2(read->actionInterface()->actionNames().contains(action), qPrintable(action));
    read->actionInterface()->doAction(action);
}

char* toString(const TVersionStamp& stamp) {
    return qstrdup(
        QStringLiteral("%1/%2").arg(stamp.Version).arg(stamp.Check).toUtf8().constData());
}
