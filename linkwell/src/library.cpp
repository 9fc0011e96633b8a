// liblinkwell.so: the library's exports come from linkwell_core; this unit holds what happens when a
// process loads or unloads the library.
