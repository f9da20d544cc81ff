// The entry point is the layer's main(), which calls OwlMain (app.cpp).
