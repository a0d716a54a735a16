// FMF map files: reading, writing and checking.
