// Built only by the layers test: a target that links the platform's interfaces alone includes
// a header of the settings, a library above them, which must not compile.
#include "saver/settings/SettingsRecord.h"

int main()
{
    return 0;
}
