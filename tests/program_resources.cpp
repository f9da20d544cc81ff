/*
 * Gives the GUI tests' main() the program's own resource set.
 */
#include "res/resources.h"
#include "test_resources.h"

const TResourceSet& TestResources()
{
    return ZandrelResources;
}
