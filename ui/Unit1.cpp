#include "Unit1.h"

#include <QFile>

#include "BackgroundPicture.h"
#include "CarDataFiles.h"
#include "CarPatcher.h"
#include "CarRestore.h"
#include "CarState.h"
#include "ErrorBox.h"
#include "JpegPicture.h"
#include "QuendrixVersion.h"

TForm1* Form1 = nullptr;
CarFileTable CarFiles;
int CarCount = 0;

namespace {

// The hint for a button pressed while no car is selected (or none is listed).
const char* const NoCarSelected = "Select a car in the list first";

std::string DialogFileName(const platform::TOpenDialog& dialog)
{
    return QFile::encodeName(dialog.FileName).toStdString();
}

// The file name the selected row stands for; nothing is touched without one.
const std::string& SelectedCarFile(const THyperListBox& list)
{
    const int row = list.ItemIndex();
    if (row < 0 || row >= CarCount) throw CarDataError(NoCarSelected);
    return CarFiles[row + 1];
}

}  // namespace

TForm1::TForm1(QWidget* parent) : platform::TForm(parent)
{
    setupUi(this);
    Label2->setText(QStringLiteral("Quendrix " QUENDRIX_VERSION " - opponent car tuning for NFS: Porsche Unleashed"));
    // No title bar and no frame: nothing to move, resize or close it with.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(502, 307);

    platform::RunGuarded([this] {
        Image1->SetPicture(platform::DecodeJpeg(BackgroundJpeg, BackgroundJpegSize));
    });

    OpenDialog1 = new platform::TOpenDialog(this);
    OpenDialog1->Title = QStringLiteral("Select the directory where NFS Porsche is located");
    OpenDialog1->Filter = QStringLiteral("Porsche.exe|porsche.exe");
    OpenDialog1->FilterIndex = 1;

    OnCreate = [this](QObject* sender) { FormCreate(sender); };
    LowSpeed->OnMouseDown = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        LowSpeedMouseDown(s, b, m, x, y);
    };
    MedSpeed->OnMouseDown = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        MedSpeedMouseDown(s, b, m, x, y);
    };
    Sabotage->OnMouseDown = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        SabotageMouseDown(s, b, m, x, y);
    };
    ExitB->OnClick = [this](QObject* sender) { ExitBClick(sender); };
    Update->OnClick = [this](QObject* sender) { UpdateClick(sender); };
    Restore->OnClick = [this](QObject* sender) { RestoreClick(sender); };
    List1->OnRowTip = [this](int row) { return List1RowTip(row); };

    // The first control in tab order has the focus once the window is active.
    List1->setFocus();
}

void TForm1::FormCreate(QObject*)
{
    if (OpenDialog1->Execute()) ScanCarFiles(DialogFileName(*OpenDialog1), *List1, CarFiles, CarCount);
}

void TForm1::LowSpeedMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    MedSpeed->setChecked(false);
    Sabotage->setChecked(false);
}

void TForm1::MedSpeedMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    LowSpeed->setChecked(false);
    Sabotage->setChecked(false);
}

void TForm1::SabotageMouseDown(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    LowSpeed->setChecked(false);
    MedSpeed->setChecked(false);
}

void TForm1::ExitBClick(QObject*)
{
    close();
}

void TForm1::UpdateClick(QObject*)
{
    const std::string& carFile = SelectedCarFile(*List1);
    PatchCarFile(GameFolder(DialogFileName(*OpenDialog1)), carFile,
                 PatchModeFromTicks(LowSpeed->isChecked(), MedSpeed->isChecked(), Sabotage->isChecked()));
}

void TForm1::RestoreClick(QObject*)
{
    const std::string& carFile = SelectedCarFile(*List1);
    RestoreCarFile(GameFolder(DialogFileName(*OpenDialog1)), carFile);
}

std::string TForm1::List1RowTip(int Row)
{
    // Read when asked for, so the scan and the start-up cost nothing more.
    if (Row < 0 || Row >= CarCount) return {};
    return CarTipText(GameFolder(DialogFileName(*OpenDialog1)), CarFiles[Row + 1]);
}
