// No behaviour of its own (see the header); this unit keeps the header self-contained.
#include "UI/Elements/PlayerInputUIElement.h"
