#pragma once
// The main window: the car list on its yellow panel, the three mode check
// boxes and the three flat buttons, on the background picture. Its controls
// come from Unit1.ui; the handlers below are its whole behaviour.

#include "CarCatalogue.h"
#include "Controls.h"
#include "OpenDialog.h"
#include "ui_Unit1.h"

class TForm1 : public platform::TForm, public Ui_TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    platform::TOpenDialog* OpenDialog1;

    // Asks for Porsche.exe and lists the game's cars; a cancel lists none.
    void FormCreate(QObject* Sender);
    // A press of any button on one mode box unticks the other two.
    void LowSpeedMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void MedSpeedMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void SabotageMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ExitBClick(QObject* Sender);
    // Patches the selected car in the first ticked mode, after its backup.
    void UpdateClick(QObject* Sender);
    // Puts the selected car's backup back and removes the backup.
    void RestoreClick(QObject* Sender);
    // The tip of a row of the car list: its car file and the car's state.
    std::string List1RowTip(int Row);
};

extern TForm1* Form1;

// Filled by the scan in FormCreate; row r of List1 is slot r + 1.
extern CarFileTable CarFiles;
extern int CarCount;
