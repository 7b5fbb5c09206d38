/* What the stand-in ScriptHook.dll asks of the simulator it forwards to: plain C
   functions, so that the Microsoft-ABI library and the MinGW-built runner agree. */
#ifndef HALVENOR_WINE_HOST_TABLE_H
#define HALVENOR_WINE_HOST_TABLE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Threads and contexts travel as plain addresses. */
struct HostTable {
  void (*constructed)(void* thread);
  void (*destroyed)(void* thread);
  void (*named)(void* thread, const char* name);
  void (*registered)(void* thread);
  int (*isAlive)(void* thread);
  void (*waited)(void* thread, unsigned int milliseconds);
  /* A host member was used in a way no host allows (a Wait outside the thread's
     own body, a RunTick from inside a body): the run cannot go on. */
  void (*fault)(void* thread, const char* what);
  /* The thread body has returned. */
  void (*returned)(void* thread);
  void (*invoke)(void* nativeContext, unsigned int hash);
};

/* Exported by the stand-in; the runner calls it before any plug-in is loaded. */
typedef void (*ConnectHostFunction)(const struct HostTable* table);
#define HALVENOR_CONNECT_HOST "ConnectHost"

#ifdef __cplusplus
}
#endif

#endif
