// quendrix: asks for the game's Porsche.exe, lists its opponent cars and
// patches or restores the one the user picks.

#include "Application.h"
#include "QuendrixIcon.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    platform::TApplication application(argc, argv);
    application.SetTitle("NFS:PU - Quendrix");
    application.SetIcon(QuendrixIconXpm);
    application.CreateForm(Form1);
    return application.Run();
}
