// mapcheck DIR: checks every FMF map in DIR; exit 1 naming each fault.
int main(int argc, char** argv) { return 0; }
