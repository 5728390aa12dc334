// The navigation tests show views too: they share the components' one harness.
#include "app/Tests/Components/TestHarness.cpp"  // NOLINT: the one harness, compiled into this program
