// The program's entry: the one application object, started by the platform's run loop.
#include "pellix/app/PellixApp.h"

CPellixApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
