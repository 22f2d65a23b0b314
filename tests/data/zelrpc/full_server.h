#ifndef __full_server_H
#define __full_server_H
#include "zelrpc.h"

// Drawing service: every construct of the description language.
#include <string.h>
#include "geometry.h"

/* A declaration in a comment is only copied: svc_class Ghost { }; */
struct Point {
  int x, y;
  double v[3];
  Table<int> marks;
  char* label;
  Vector<Point> next;
};

class Shapes : public SvcServer {
public:
	Shapes() : SvcServer("Shapes") { _req_Shapes(); }
protected:
	Shapes(const char* n) : SvcServer(n) { _req_Shapes(); }

  int count;
  char* names[4];
public:
  int add(int a, int b);
  void reset();
  char* describe(const char* what,  unsigned int n,  int& size);
public:
  float scale;
  unsigned char flags, mask[2];
public:
  virtual void paint( const Point& p,  Table<int>& marks) = 0;
  Flow<int> range(Flow<int> seed, Table<double> weights, Flot<char*> tags);
  Table<short> sample( const unsigned short step, char c);
private:
  Point origin; // kept on the server only
private:
	void svc_paint(void) {
		Point p;
		Table<int> marks;
		* this >> p;
		paint(p, marks);
		* this << marks << svcflush;
	}
	void svc_range(void) {
		Flow<int> seed;
		Table<double> weights;
		Flow<char*> tags;
		* this >> seed >> weights >> tags;
		* this << range(seed, weights, tags);
		* this << svcflush;
	}
	void svc_sample(void) {
		unsigned short step;
		char c;
		* this >> step >> c;
		* this << sample(step, c);
		* this << svcflush;
	}
	void svc_add(void) {
		int a;
		int b;
		* this >> a >> b;
		* this << add(a, b);
		* this << svcflush;
	}
	void svc_reset(void) {
		reset();
	}
	void svc_describe(void) {
		char* what;
		unsigned int n;
		int size;
		SvcTextKeeper keep_what(what);
		* this >> what >> n;
		* this << describe(what, n, size);
		* this << size << svcflush;
	}
private:
	void _req_Shapes() {
		reqRegister(static_cast<SvcHandler>(&Shapes::svc_paint), 0);
		reqRegister(static_cast<SvcHandler>(&Shapes::svc_range), 1);
		reqRegister(static_cast<SvcHandler>(&Shapes::svc_sample), 2);
		reqRegister(static_cast<SvcHandler>(&Shapes::svc_add), 3);
		reqRegister(static_cast<SvcHandler>(&Shapes::svc_reset), 4);
		reqRegister(static_cast<SvcHandler>(&Shapes::svc_describe), 5);
	}
};

class Solids : public Shapes {
public:
	Solids() : Shapes("Solids") { _req_Solids(); }
protected:
	Solids(const char* n) : Shapes(n) { _req_Solids(); }

public:
  double volume(Point base, double height);
  Vector<Point> corners( char* name,  char*& label);
private:
	void svc_volume(void) {
		Point base;
		double height;
		* this >> base >> height;
		* this << volume(base, height);
		* this << svcflush;
	}
	void svc_corners(void) {
		char* name;
		char* label;
		SvcTextKeeper keep_name(name);
		* this >> name;
		* this << corners(name, label);
		* this << label << svcflush;
	}
private:
	void _req_Solids() {
		reqRegister(static_cast<SvcHandler>(&Solids::svc_volume), 6);
		reqRegister(static_cast<SvcHandler>(&Solids::svc_corners), 7);
	}
};

class Sketch : public Canvas, protected Later , public SvcServer {
public:
	Sketch() : SvcServer("Sketch") { _req_Sketch(); }
protected:
	Sketch(const char* n) : SvcServer(n) { _req_Sketch(); }

  int strokes;
public:
  void clear(int depth);
private:
	void svc_clear(void) {
		int depth;
		* this >> depth;
		clear(depth);
	}
private:
	void _req_Sketch() {
		reqRegister(static_cast<SvcHandler>(&Sketch::svc_clear), 0);
	}
};

class Later : public SvcServer {
public:
	Later() : SvcServer("Later") { _req_Later(); }
protected:
	Later(const char* n) : SvcServer(n) { _req_Later(); }

public:
  int late();
private:
	void svc_late(void) {
		* this << late();
		* this << svcflush;
	}
private:
	void _req_Later() {
		reqRegister(static_cast<SvcHandler>(&Later::svc_late), 0);
	}
};


#endif
