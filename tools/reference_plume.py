# Independent reference for the model tests: the point solution, its second-zone inverse, the
# centre-line scan and the area count, transcribed from the formulas in plain Python (double
# precision, with struct round-trips for the single-precision groups). Run it again after a change
# of the formulas and review the difference of the table it writes:
#   python3 tools/reference_plume.py            (writes tests/model/data/reference_plume.txt)
# ReferenceTablesTest.cpp reads that table; it is also the source of the default-run areas in
# PlumeAreaTest.cpp.
import math, os, struct, sys
def f32(v): return struct.unpack('f', struct.pack('f', v))[0]
def erfc(x):
    z=abs(x); t=1.0/(1.0+0.5*z)
    p=-0.82215223+0.17087277*t
    for c in [1.48851587,-1.13520398,0.27886807,-0.18628806,0.09678418,0.37409196,1.00002368]:
        p=c+p*t
    e=(-z*z-1.26551223)+p*t
    ans=math.exp(f32(e))*t
    return 2-ans if x<0 else ans
def erf(x): return 1-erfc(x)
def first(vp,ax,ay,az,t,lam,x,y,z,Ys,Zs,C0,Ks):
    Q=math.sqrt(f32(1+f32(f32(f32(4*f32(lam-Ks))*ax)/vp)))
    D=2*math.sqrt(f32(f32(ax*vp)*t))
    vt=f32(vp*t)
    E1=erfc((x-vt*Q)/D); E2=erfc((x+vt*Q)/D)
    X2=math.exp(x*(1+Q)/f32(2*ax)) if E2!=0 else 0
    X1=math.exp(x*(1-Q)/f32(2*ax))
    S=X1*E1+X2*E2
    Wy=2*math.sqrt(ay*x); h=f32(Ys/2)
    Ty=erf(f32(y+h)/Wy)-erf(f32(y-h)/Wy)
    Wz=2*math.sqrt(az*x)
    Tz=erf(f32(z+Zs)/Wz)-erf(f32(z-Zs)/Wz)
    F=math.exp(f32(-Ks*t))
    C=(((C0*F)*S)*Ty)*Tz/8
    return 0.0 if C<=0 else C
def zone2first(vp,ax,ay,az,t,lam,x,y,z,Ys,Zs,C,Ks):
    s=math.sqrt(f32(1+f32(f32(f32(4*f32(lam-Ks))*ax)/vp)))
    E1=math.exp(x*(1-s)/f32(2*ax)); E2=math.exp(x*(1+s)/f32(2*ax))
    D=2*math.sqrt(f32(f32(ax*vp)*t)); vt=f32(vp*t)
    F1=erfc((x-vt*s)/D); F2=erfc((x+vt*s)/D)
    X=E1*F1+E2*F2
    Wy=2*math.sqrt(ay*x); h=f32(Ys/2)
    Y=erf(f32(y+h)/Wy)-erf(f32(y-h)/Wy)
    Wz=2*math.sqrt(az*x)
    Z=erf(f32(z+Zs)/Wz)-erf(f32(z-Zs)/Wz)
    return (8*C)/(((math.exp(f32(-Ks*t))*X)*Y)*Z)
V=f32(91.25); ax=f32(15); ay=f32(1.5); az=f32(0.0001); Ys=f32(100); Zs=f32(10)
table = []  # (name, value, what it is)
def record(name, value, what): table.append((name, value, what))
record('erfc_0', erfc(0), 'Erfc(0)')
record('erfc_0.5', erfc(0.5), 'Erfc(0.5)')
record('erfc_1', erfc(1), 'Erfc(1)')
record('coc_100ft', first(V,ax,ay,az,100,f32(2.26),100,0,0,Ys,Zs,100,0), 'COC at (100,0,0) ft, first order 2.26/yr, C0 100 mg/L, steady state, mg/L')
record('coc_500ft', first(V,ax,ay,az,100,f32(2.26),500,0,0,Ys,Zs,100,0), 'COC at (500,0,0) ft, same inputs, mg/L')
def scan(lam,C0,target,t=100):
    x=1.0
    while True:
        if first(V,ax,ay,az,t,lam,x,0,0,Ys,Zs,C0,0)<=target: return x
        x+=1
Le=scan(f32(5.11),f32(4000),f32(3.0)); record('Le', Le, 'ethanol zone length, ft (4000 mg/L down to 3 mg/L, 5.11/yr)')
Cl=first(V,ax,ay,az,100,0,Le,0,0,Ys,Zs,f32(100),0); record('Cl', Cl, 'COC on the centerline at Le without decay, mg/L')
Cv=zone2first(V,ax,ay,az,100,f32(2.26),Le,0,0,Ys,Zs,Cl,0); record('Cv', Cv, 'virtual COC source of the second zone, mg/L')
L=scan(f32(2.26),Cv,f32(0.005)); record('L_two_zone', L, 'two-zone plume length, ft (target 0.005 mg/L)')
record('L_coc_only', scan(f32(2.26),f32(100),f32(0.005)), 'COC-only plume length, ft')
# area, default two-zone, 10 x 5 grid, PlotWidth 300
def area(plumeLen, colsp, rowsp, zone1, plotwidth, c0, cv, lam, mcl):
    ncols=round(plumeLen/colsp)+1; nrows=round(plotwidth/rowsp)+1
    k=round(Le/colsp) if zone1 else 0
    n=0
    for i in range(1,ncols+1):
        x=f32(f32(colsp/2)+f32((i-1)*colsp))
        for j in range(1,nrows+1):
            y=f32((j-1)*rowsp)
            if i<=k: C=first(V,ax,ay,az,100,0,x,y,0,Ys,Zs,c0,0)
            else: C=first(V,ax,ay,az,100,lam,x,y,0,Ys,Zs,cv,0)
            if C>=mcl: n+=1
    return n, f32(2*n*f32(colsp*rowsp))
cells, sqft = area(L,10,5,True,300,f32(100),Cv,f32(2.26),f32(0.005))
record('cells_two_zone', cells, 'two-zone cells at or above the target, half plume, 10 ft x 5 ft grid, PlotWidth 300 ft')
record('area_two_zone', sqft, 'two-zone plume area, sq ft')
cells, sqft = area(504,10,5,False,300,f32(100),f32(100),f32(2.26),f32(0.005))
record('cells_coc_only', cells, 'COC-only cells, same grid, plume length 504 ft')
record('area_coc_only', sqft, 'COC-only plume area, sq ft')

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'model', 'data', 'reference_plume.txt')
if len(sys.argv) > 1: out = sys.argv[1]
with open(out, 'w') as f:
    f.write('# The default site through an independent Python transcription of the formulas\n')
    f.write('# (tools/reference_plume.py writes this file; do not edit by hand).\n')
    f.write('# name value (shortest repr that reads back as the same double) -- what it is\n')
    for name, value, what in table:
        f.write('%s %r -- %s\n' % (name, float(value), what))
print('wrote', os.path.normpath(out))
