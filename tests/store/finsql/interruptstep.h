// Raising Ctrl-C at a fixed point of the embedded-SQL runtime's work. A test binary linked with
// sqlite3_step wrapped (LINKER:--wrap=sqlite3_step) and with interruptstep.cpp counts every
// statement step; at step `g_interrupt_at` (0: never) the wrapper raises SIGINT while the
// runtime runs that statement.
#pragma once

extern long g_interrupt_at;
extern long g_steps;
