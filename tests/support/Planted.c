// A library of no use but its name: tests plant it beside a test exe to
// see whether a load by bare name finds it there.
int PlantedLibraryMarker(void)
{
    return 42;
}
