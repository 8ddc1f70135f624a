// Faults forced for the tests, through the platform: a thread that cannot be
// started, an allocation or a mapping of memory that fails. Each is asked
// for by name in the environment variable ZARVO_TEST_FAULTS, read once;
// without that variable nothing is forced, and the checks cost one load of
// a flag. doc/design.md has its grammar and the thread roles.
//
//   ZARVO_TEST_FAULTS=thread@read-ahead:1,alloc@close-behind:3
//
// Each item is KIND@ROLE:N. KIND is `thread` (the start of a thread of that
// role is refused, as the system refuses one whose stack it cannot give),
// `alloc` (an allocation by operator new on a thread of that role throws
// std::bad_alloc; glibc builds only) or `map` (port::map_memory on a thread
// of that role gives nullptr). N counts from 1 the events of that kind and
// role in the process: only the Nth fails; `*` makes every one fail. ROLE
// `*` is any thread.
#ifndef ZARVO_PORT_FAULTS_H_
#define ZARVO_PORT_FAULTS_H_

namespace zarvo::port {

/// Names the calling thread's role for the forced faults: each program's
/// main names its own thread "run" first thing (before, it is "start"). `role` must last as long
/// as the thread (a literal).
void set_thread_role(const char* role);
/// The calling thread's role.
const char* thread_role();

/// Whether the start of a thread of `role` is to be refused (counts it).
bool refuse_thread_start(const char* role);
/// Whether the calling thread's allocation now is to fail (counts it).
bool refuse_allocation();
/// Whether the calling thread's mapping of memory now is to fail (counts it).
bool refuse_mapping();

}  // namespace zarvo::port

#endif  // ZARVO_PORT_FAULTS_H_
