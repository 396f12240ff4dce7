/* The camera API header is a C header: this translation unit fails to build when it
   stops being one. */
#include "TzaCamLib.h"
#include "TzaSimControl.h"

TZA_Status tzaHeaderCompilesAsC(void) {
  TZA_Config config;
  return TZAinitConfig(&config);
}
