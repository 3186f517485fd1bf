// Placeholder until the application's first class lands.
