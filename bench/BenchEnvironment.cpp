/*
 * Points the documents lookup at a fresh temporary folder through an environment variable, and
 * deletes that folder with its contents on destruction.
 */
#include "BenchEnvironment.h"

#include <cstdlib>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

BenchEnvironment::BenchEnvironment (const char* name) : documents (juce::File::createTempFile (name))
{
    documents.createDirectory();
    setenv ("ZIV_OLMA_DOCUMENTS", documents.getFullPathName().toRawUTF8(), 1);
#if JUCE_LINUX
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
}

BenchEnvironment::~BenchEnvironment()
{
    documents.deleteRecursively();
}
