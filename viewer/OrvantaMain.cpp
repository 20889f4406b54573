// The viewer program's entry.
#include "viewer/OrvantaApp.h"

int main(int argc, char** argv)
{
    return Tessarin::OrvantaMain(argc, argv);
}
