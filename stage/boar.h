// The boss of stage 3-5: a boar that hops on its floor and charges across the
// screen, faster in its second phase; a stomp stuns it.
#pragma once

// The boar's block of the bosses' routine.
void UpdateBoar();
