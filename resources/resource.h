#ifndef TOLVANE_RESOURCE_H
#define TOLVANE_RESOURCE_H

// Resource identifiers, shared by the resource script and the program.

#define IDI_ACTIVE 101  // conversion active; also the window class's icon
#define IDI_PAUSED 103  // conversion paused

#endif
